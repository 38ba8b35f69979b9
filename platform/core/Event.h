#pragma once
/// A callback list with subscription tokens. A listener may subscribe, unsubscribe (itself or
/// others) or invoke the event again while it is being called: listeners added during a call are
/// first called on the next call, listeners removed during a call are not called after removal.
/// Invoking allocates nothing.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;
    using Callback = std::function<void(Args...)>;

    Token Subscribe(Callback callback) {
        Token id = nextId_++;
        if (depth_ > 0) {
            pending_.push_back({id, std::move(callback), false});
        } else {
            entries_.push_back({id, std::move(callback), false});
        }
        return id;
    }

    /// Returns false when no live subscription has this token.
    bool Unsubscribe(Token token) {
        for (auto* list : {&entries_, &pending_}) {
            for (auto& e : *list) {
                if (e.id == token && !e.removed) {
                    e.removed = true;
                    ++removedCount_;
                    if (depth_ == 0) Compact();
                    return true;
                }
            }
        }
        return false;
    }

    void Invoke(Args... args) {
        ++depth_;
        struct Guard {
            Event* e;
            ~Guard() {
                // Settling is rare (only after a call that added or removed listeners): test for
                // it here, so that a plain call does not pay for a function call.
                if (--e->depth_ == 0 && (e->removedCount_ != 0 || !e->pending_.empty())) e->Settle();
            }
        } guard{this};
        // entries_ does not grow or shrink while depth_ > 0, so indices and references stay valid.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!entries_[i].removed) entries_[i].callback(args...);
        }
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
        for (auto& e : entries_) e.removed = true;
        for (auto& e : pending_) e.removed = true;
        removedCount_ = entries_.size() + pending_.size();
        if (depth_ == 0) Compact();
    }

private:
    struct Entry {
        Token id;
        Callback callback;
        bool removed;
    };

    void Settle() {
        if (!pending_.empty()) {
            for (auto& p : pending_) entries_.push_back(std::move(p));
            pending_.clear();
        }
        Compact();
    }
    void Compact() {
        if (removedCount_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        std::erase_if(pending_, [](const Entry& e) { return e.removed; });
        removedCount_ = 0;
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    Token nextId_ = 1;
    int depth_ = 0;
    size_t removedCount_ = 0;
};

}  // namespace Engine
