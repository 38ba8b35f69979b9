/*
 * Defines plain types whose members cover the kinds of value a scene file can hold: numbers, text,
 * an enumeration, vectors, records, lists, references and assets. Door brings them together and
 * notes in Awake what it could already see, which lets the tests check the order of loading.
 */
#pragma once
// Registered types that cover every kind of field, for the scene file tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace AssetsTest {

enum class DoorState { Closed, Open, Locked };

// The tests fill this in by position, as in Hinge{30, {1, 0, 0}, root}, so the order of the
// members matters.
struct Hinge {
    float angle = 90.0f;
    glm::vec3 axis{0, 1, 0};
    Engine::Ref<Engine::SceneObject> pivot;
};

class DoorConfig : public Engine::Asset {
public:
    float weight = 10.0f;
    std::string label = "door";
    std::shared_ptr<DoorConfig> fallback;
};

/// An abstract action base and two concrete actions, held by an action list on the same object.
class TestAction : public Engine::Component {
public:
    // Pure virtual, which makes the class abstract.
    virtual int Run() = 0;
};
class TestWait : public TestAction {
public:
    // The cast drops the fraction, so 2.9 gives 2.
    int Run() override { return static_cast<int>(seconds); }
    float seconds = 1.0f;
};
class TestSay : public TestAction {
public:
    int Run() override { return static_cast<int>(text.size()); }
    std::string text;
};
class TestActions : public Engine::Component {
public:
    std::vector<Engine::Ref<TestAction>> actions;
};

class Door : public Engine::Component {
public:
    bool locked = false;
    int knocks = 3;
    float speed = 1.5f;
    std::string title = "Door";
    DoorState state = DoorState::Closed;
    glm::vec2 size2{1, 2};
    glm::vec3 offset{0, 0, 0};
    glm::vec4 extra{0, 0, 0, 0};
    // The scalar part comes first, so this is the identity rotation.
    glm::quat swing{1, 0, 0, 0};
    Engine::Color tint = Engine::Color::White();
    Hinge hinge;
    std::vector<float> steps;
    std::vector<Hinge> hinges;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<Door> twin;
    Engine::Ref<TestActions> onOpen;
    std::shared_ptr<DoorConfig> config;
    // Stays -1 until Awake runs, a value that the tests never give to knocks.
    int awakeSawKnocks = -1;
    bool awakeSawTarget = false;
    void Awake() override {
        awakeSawKnocks = knocks;
        awakeSawTarget = static_cast<bool>(target);
    }
};

}  // namespace AssetsTest
