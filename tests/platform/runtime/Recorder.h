#pragma once
// A component that writes every lifecycle call it receives into a shared journal as
// "Name:Call", so tests can compare the order of calls across objects.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace Testing {

using Journal = std::vector<std::string>;

class Recorder : public Engine::Component {
public:
    Recorder(Journal& journal, std::string tagName = {}) : journal_(journal), label_(std::move(tagName)) {}

    /// Runs during this component's next Update (then cleared).
    std::function<void(Recorder&)> onUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            auto fn = std::move(onUpdate);
            onUpdate = nullptr;
            fn(*this);
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* call) {
        std::string who = !label_.empty() ? label_ : (GetSceneObject() ? GetSceneObject()->name : "?");
        journal_.push_back(who + ":" + call);
    }
    Journal& journal_;
    std::string label_;
};

}  // namespace Testing
