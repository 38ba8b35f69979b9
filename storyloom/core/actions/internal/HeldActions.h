#pragma once
/// Internal to IActionsList: the actions of the current run, held in memory and resolved to plain
/// pointers.
///
/// Why it exists: a run goes on to its end when its objects are destroyed, so it keeps every
/// action it may still call in memory (they read as destroyed to everyone else), and it walks
/// plain pointers rather than resolving a handle per action. Building that view costs a walk over
/// the handles and one keep-alive per action, which would dominate a short list of instant
/// actions; so the view is kept between runs and rebuilt only when resolving the handles now
/// would give something else. Proving that cheaply is the whole trick:
///   - the handles are compared byte for byte with those the view was built from;
///   - while the object table has released no handle since the last proof, no held action can
///     have been destroyed, so nothing more is looked at;
///   - otherwise each held action is asked whether it is still alive (one load per entry).
/// The view is never rebuilt while a run uses it (see Use), so a run may read its storage
/// through a local pointer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/Keep.h"
#include "storyloom/core/actions/IAction.h"

namespace Storyloom::Core::internal {

class HeldActions {
public:
    /// Counts a run using the view for as long as it lives (also when a routine's frame is
    /// destroyed by a stop from outside); the first run in brings the view up to date.
    class Use {
    public:
        Use(HeldActions& view, const ActionArray& actions, const Engine::Object& list) : view_(view) {
            if (view_.users_++ == 0) view_.Refresh(actions, list);
        }
        ~Use() { --view_.users_; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        HeldActions& view_;
    };

    /// The resolved actions, one per entry of the list (null where an entry resolved to nothing).
    IAction* const* Data() const { return raw_.data(); }
    size_t Size() const { return raw_.size(); }
    /// The action at `index`, or null when out of range.
    IAction* At(int64_t index) const {
        return index >= 0 && static_cast<size_t>(index) < raw_.size() ? raw_[static_cast<size_t>(index)]
                                                                      : nullptr;
    }

private:
    /// Makes the view what resolving `actions` gives now; cheap when that is already so. `list`
    /// stands in for null entries in the liveness probe (one branch-free load per entry).
    void Refresh(const ActionArray& actions, const Engine::Object& list);
    bool IsCurrent(const ActionArray& actions) const;
    void Rebuild(const ActionArray& actions, const Engine::Object& list);

    std::vector<Engine::Keep<Engine::Component>> held_;
    std::vector<IAction*> raw_;
    std::vector<const Engine::Object*> probes_;  ///< `raw_` with the list for null entries
    ActionArray builtFrom_;                      ///< the entries `raw_` was resolved from
    size_t unheld_ = 0;                          ///< entries of `raw_` that nothing keeps in memory
    /// The object table's release count when the view was last proven current, and which table
    /// that was: while neither changes, no held action can have been destroyed since.
    mutable uint64_t provenAtRelease_ = 0;
    mutable uint32_t provenInTable_ = 0;
    int users_ = 0;
};

}  // namespace Storyloom::Core::internal
