#pragma once
/// Finding objects near a point. `IActionNearest` stores the object nearest to an origin among the
/// objects of the colliders in a sphere around it that pass its filter; its four kinds filter by
/// component class, layer, tag or local variable. The gathering actions fill a list variable with
/// every such object, nearest first.
///
/// Candidates come one per collider: an object with two colliders in range is considered twice
/// (and gathered twice). The origin itself qualifies when it has a collider and passes the filter.
/// Distances are between object positions. Of equally near candidates the first in the physics
/// overlap order (collider instance ids) wins, and gathering keeps that order among equals.

#include <string>
#include <string_view>
#include <vector>

#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/VariableProperty.h"

namespace Engine {
class Collider;
class TypeInfo;
}  // namespace Engine

namespace Storyloom::Core {

/// Whether objects have a component of a named class (`ComponentTypeNamed`, ActionsObjects.h).
/// Remembers the type for the last name it was asked about, so that a search over many candidates
/// resolves the name once.
class ComponentClassFilter {
public:
    /// True when `object` has a live component of the class `name` names.
    bool Matches(const std::string& name, const Engine::SceneObject& object);

private:
    std::string name_;
    const Engine::TypeInfo* type_ = nullptr;
    bool resolved_ = false;
};

/// The objects of the colliders in a sphere, each with its distance from the centre; the buffers
/// are kept between searches so that a steady search allocates nothing.
class NearbyColliders {
public:
    struct Candidate {
        Engine::SceneObject* object;
        float distance;
    };
    /// Fills Candidates() from the colliders touching the sphere on the layers of `layerMask`, in
    /// overlap order.
    void Collect(const glm::vec3& center, float radius, uint32_t layerMask);
    const std::vector<Candidate>& Candidates() const { return candidates_; }

private:
    std::vector<Engine::Collider*> colliders_;
    std::vector<Candidate> candidates_;
};

/// Abstract: its kinds say which objects qualify.
class IActionNearest : public IAction {
public:
    ~IActionNearest() override = 0;
    Variables::VariableProperty storeInVariable;
    TargetSceneObject origin{TargetSceneObject::Target::Player};
    float radius = 10.0f;  ///< world units

    /// Stores FindNearest's object (or no object); without an origin stores nothing.
    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
    /// The nearest qualifying object around `originObject`, or null.
    Engine::SceneObject* FindNearest(const Engine::SceneObject& originObject);

    /// The layers whose colliders are collected (bit `1 << layer`); -1: all of them.
    virtual int FilterLayerMask() { return -1; }
    /// Whether a candidate object qualifies.
    virtual bool FilterCondition(Engine::SceneObject& candidate) { return true; }

private:
    NearbyColliders nearby_;
};

class ActionNearestComponent : public IActionNearest {
public:
    std::string componentName = "Light";
    bool FilterCondition(Engine::SceneObject& candidate) override;

private:
    ComponentClassFilter filter_;
};

class ActionNearestInLayer : public IActionNearest {
public:
    int layerMask = -1;
    int FilterLayerMask() override { return layerMask; }
};

class ActionNearestTag : public IActionNearest {
public:
    std::string tagName;
    bool FilterCondition(Engine::SceneObject& candidate) override { return candidate.CompareTag(tagName); }
};

/// Qualifies objects whose local variables hold one named `variableName` (trimmed, its spaces
/// written as "-", as variable names are).
class ActionNearestVariable : public IActionNearest {
public:
    std::string variableName = "my-variable";
    bool FilterCondition(Engine::SceneObject& candidate) override;

private:
    std::string lookup_;
};

/// What the two gathering actions share: clear the list, then push every qualifying object in the
/// sphere, nearest first.
class IActionGatherByDistance : public IAction {
public:
    TargetSceneObject origin{TargetSceneObject::Target::Player};
    Variables::NumberProperty radius{10.0f};  ///< world units
    Variables::HelperListVariable listVariables;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;

protected:
    /// Reads what the filter needs for this run, before the candidates are looked at.
    virtual void Prepare(Engine::SceneObject* invoker) {}
    virtual bool Accepts(Engine::SceneObject& candidate) = 0;

private:
    NearbyColliders nearby_;
    std::vector<NearbyColliders::Candidate> sorted_;
};

class ActionGatherComponentsByDistance : public IActionGatherByDistance {
public:
    std::string component = "Character";

protected:
    bool Accepts(Engine::SceneObject& candidate) override;

private:
    ComponentClassFilter filter_;
};

class ActionGatherTagsByDistance : public IActionGatherByDistance {
public:
    Variables::StringProperty withTag{std::string("Enemy")};

protected:
    void Prepare(Engine::SceneObject* invoker) override { tag_ = withTag.GetValue(invoker); }
    bool Accepts(Engine::SceneObject& candidate) override { return candidate.CompareTag(tag_); }

private:
    std::string tag_;
};

}  // namespace Storyloom::Core
