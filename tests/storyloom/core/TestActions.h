#pragma once
// Actions and conditions for tests: they record what they did in a shared journal.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/Conditions.h"

namespace Testing {

using Journal = std::vector<std::string>;

/// Instant: writes its label.
class RecordAction : public Storyloom::Core::IAction {
public:
    RecordAction(Journal& j, std::string label) : journal(j), label(std::move(label)) {}
    bool InstantExecute(Engine::SceneObject* target, const Storyloom::Core::ActionArray&, int) override {
        journal.push_back(label + (target ? "@" + target->name : ""));
        return true;
    }
    Journal& journal;
    std::string label;
};

/// Instant: writes its label, then does `what`.
class DoAction : public Storyloom::Core::IAction {
public:
    DoAction(Journal& j, std::string label, std::function<void()> what)
        : journal(j), label(std::move(label)), what(std::move(what)) {}
    bool InstantExecute(Engine::SceneObject* target, const Storyloom::Core::ActionArray&, int) override {
        journal.push_back(label + (target ? "@" + target->name : ""));
        if (what) what();
        return true;
    }
    Journal& journal;
    std::string label;
    std::function<void()> what;
};

/// A routine action: waits `frames` frames, then ends with the next of `results` (the last one
/// repeats). A result of nullopt ends the routine without any step value; kNull yields null;
/// kText yields a non-integer value.
class StepAction : public Storyloom::Core::IAction {
public:
    static constexpr int64_t kNull = INT64_MIN;
    static constexpr int64_t kText = INT64_MAX;

    StepAction(Journal& j, std::string label, std::vector<std::optional<int64_t>> results, int frames = 1)
        : journal(j), label(std::move(label)), results(std::move(results)), frames(frames) {}

    Engine::Routine Execute(Engine::SceneObject*, const Storyloom::Core::ActionArray&, int) override {
        size_t run = runs++;
        auto result = results[std::min(run, results.size() - 1)];
        journal.push_back(label);
        stopped = false;
        for (int f = 0; f < frames - 1 && !stopped; ++f) co_yield nullptr;
        if (stopped) {
            journal.push_back(label + " stopped");
            co_yield 0;
            co_return;
        }
        if (!result) co_return;
        if (*result == kNull)
            co_yield nullptr;
        else if (*result == kText)
            co_yield Engine::Step::Produce(Engine::Value("text"));
        else
            co_yield static_cast<int>(*result);
        journal.push_back(label + " done");
    }
    void Stop() override { stopped = true; }

    Journal& journal;
    std::string label;
    std::vector<std::optional<int64_t>> results;
    int frames;
    size_t runs = 0;
    bool stopped = false;
};

class FlagCondition : public Storyloom::Core::ICondition {
public:
    explicit FlagCondition(bool v) : value(v) {}
    bool Check(Engine::SceneObject*) override { return value; }
    bool value;
};

/// Builds an Actions component on a new object with the given actions (created on that object).
template <class... A>
Storyloom::Core::Actions* MakeActions(Engine::World& world, const std::string& name) {
    auto* o = world.CreateObject(name);
    return o->AddComponent<Storyloom::Core::Actions>();
}

template <class T, class... Args>
T* AddAction(Storyloom::Core::Actions& actions, Args&&... args) {
    auto* o = actions.GetSceneObject();
    T* raw = o->AddComponent<T>(std::forward<Args>(args)...);
    actions.GetList()->actions.push_back(Engine::Ref<Storyloom::Core::IAction>(raw));
    return raw;
}

}  // namespace Testing
