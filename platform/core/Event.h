#pragma once
/// A callback list with subscription tokens. A listener may subscribe, unsubscribe (itself or
/// others) or invoke the event again while it is being called: listeners added during a call are
/// first called on the next call, listeners removed during a call are not called after removal.
/// Invoking allocates nothing.
///
/// A listener is any callable taking the event's arguments. One of up to four pointers in size
/// (a lambda capturing a few references, a `std::function`) is kept in its entry, so that a call
/// is one indirect call, as cheap as calling a `std::function`; a larger one is kept on the heap.

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;
    using Callback = std::function<void(Args...)>;

    Event() = default;
    /// A copy has the live listeners (each callable copied) and their tokens, and no call running.
    Event(const Event& other) { CopyFrom(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            Event copy(other);
            std::swap(entries_, copy.entries_);
            std::swap(pending_, copy.pending_);
            nextId_ = copy.nextId_;
        }
        return *this;
    }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    template <class F>
    Token Subscribe(F&& callback) {
        Entry entry;
        entry.id = nextId_++;
        entry.Emplace(std::forward<F>(callback));
        const Token id = entry.id;
        if (state_ != 0) {
            // During a call: entries_ must not move, and the new listener waits for the next call.
            pending_.push_back(std::move(entry));
            state_ |= kDirty;
        } else {
            entries_.push_back(std::move(entry));
        }
        return id;
    }

    /// Returns false when no live subscription has this token.
    bool Unsubscribe(Token token) {
        for (auto* list : {&entries_, &pending_}) {
            for (auto& e : *list) {
                if (e.id == token && !e.removed) {
                    e.Remove();
                    Changed();
                    return true;
                }
            }
        }
        return false;
    }

    void Invoke(Args... args) {
        ++state_;
        // entries_ does not grow or shrink while a call runs, so its storage stays where it is. A
        // removed entry calls nothing (its call is swapped for one that returns), so the loop has
        // no test of its own; it reads each entry's call afresh, after the calls before it.
        Entry* entry = entries_.data();
        Entry* const end = entry + entries_.size();
        try {
            for (; entry != end; ++entry) entry->call(entry->storage, args...);
        } catch (...) {
            Leave();
            throw;
        }
        Leave();
    }

    /// Live subscriptions, including those added during a call.
    size_t Count() const {
        size_t n = 0;
        for (auto& e : entries_) n += !e.removed;
        for (auto& e : pending_) n += !e.removed;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Clear() {
        for (auto* list : {&entries_, &pending_})
            for (auto& e : *list) e.Remove();
        Changed();
    }

private:
    /// `state_` counts the calls running, with this bit set once listeners were added or removed
    /// during one: the outermost call settles the lists when it ends.
    static constexpr uint32_t kDirty = 0x80000000u;
    /// Room for a callable kept in its entry: four pointers.
    static constexpr size_t kInline = 4 * sizeof(void*);

    using Call = void (*)(void* storage, Args... args);
    enum class Op { Move, Copy, End };
    /// Move: makes the callable of `from` in `to` and ends it in `from`; Copy: makes a copy of it
    /// in `to`; End: ends it in `from`.
    using Manage = void (*)(Op op, void* from, void* to);

    static void CallNothing(void*, Args...) {}

    struct Entry {
        Call call = &CallNothing;
        /// Null for a callable that is moved by copying its bytes and needs no ending.
        Manage manage = nullptr;
        Token id = 0;
        bool removed = false;
        alignas(void*) unsigned char storage[kInline];

        Entry() = default;
        Entry(Entry&& other) noexcept { Take(other); }
        Entry(const Entry& other)
            : call(other.call), manage(other.manage), id(other.id), removed(other.removed) {
            if (manage)
                manage(Op::Copy, const_cast<unsigned char*>(other.storage), storage);
            else
                std::memcpy(storage, other.storage, kInline);
        }
        Entry& operator=(const Entry&) = delete;
        Entry& operator=(Entry&& other) noexcept {
            if (this != &other) {
                End();
                Take(other);
            }
            return *this;
        }
        ~Entry() { End(); }

        template <class F>
        void Emplace(F&& callback) {
            using Fn = std::decay_t<F>;
            if constexpr (sizeof(Fn) <= kInline && alignof(Fn) <= alignof(void*) &&
                          std::is_nothrow_move_constructible_v<Fn>) {
                ::new (static_cast<void*>(storage)) Fn(std::forward<F>(callback));
                call = [](void* s, Args... args) {
                    (*std::launder(static_cast<Fn*>(s)))(std::forward<Args>(args)...);
                };
                if constexpr (!std::is_trivially_copyable_v<Fn>) {
                    manage = [](Op op, void* from, void* to) {
                        Fn* f = std::launder(static_cast<Fn*>(from));
                        if (op == Op::Copy) {
                            ::new (to) Fn(*f);
                            return;
                        }
                        if (op == Op::Move) ::new (to) Fn(std::move(*f));
                        f->~Fn();
                    };
                }
            } else {
                Fn* held = new Fn(std::forward<F>(callback));
                std::memcpy(storage, &held, sizeof held);
                call = [](void* s, Args... args) {
                    Fn* f;
                    std::memcpy(&f, s, sizeof f);
                    (*f)(std::forward<Args>(args)...);
                };
                manage = [](Op op, void* from, void* to) {
                    Fn* f;
                    std::memcpy(&f, from, sizeof f);
                    if (op == Op::Copy) f = new Fn(*f);
                    if (op == Op::End)
                        delete f;
                    else
                        std::memcpy(to, &f, sizeof f);
                };
            }
        }
        /// Stops calling; the callable itself lives on until the lists are settled, since it may
        /// be the one running.
        void Remove() {
            removed = true;
            call = &CallNothing;
        }

    private:
        void Take(Entry& other) {
            call = other.call;
            manage = other.manage;
            id = other.id;
            removed = other.removed;
            if (manage)
                manage(Op::Move, other.storage, storage);
            else
                std::memcpy(storage, other.storage, kInline);
            other.manage = nullptr;
            other.call = &CallNothing;
        }
        void End() {
            if (manage) manage(Op::End, storage, nullptr);
            manage = nullptr;
        }
    };

    void CopyFrom(const Event& other) {
        entries_.reserve(other.Count());
        for (auto* list : {&other.entries_, &other.pending_})
            for (const Entry& e : *list)
                if (!e.removed) entries_.push_back(e);
        nextId_ = other.nextId_;
    }
    void Changed() {
        if (state_ == 0)
            Compact();
        else
            state_ |= kDirty;
    }
    void Leave() {
        if (--state_ == kDirty) Settle();
    }
    void Settle() {
        state_ = 0;
        for (auto& p : pending_) entries_.push_back(std::move(p));
        pending_.clear();
        Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        std::erase_if(pending_, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    Token nextId_ = 1;
    uint32_t state_ = 0;
};

}  // namespace Engine
