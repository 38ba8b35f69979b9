// Registers the navigation types with the type registry, so scene files and the catalogue see them.
#include "platform/navigation/NavMeshAgent.h"
#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// Each string stands apart from its enumerator, so renaming an enumerator in C++ leaves the
// registered name as it was until the string is edited too.
const EnumRegistrar<NavMeshPathStatus> kPathStatus("Engine.NavMeshPathStatus",
                                                   {{"Complete", NavMeshPathStatus::Complete},
                                                    {"Partial", NavMeshPathStatus::Partial},
                                                    {"Invalid", NavMeshPathStatus::Invalid}});

const TypeRegistrar<NavigationSettings> kSettings("Engine.NavigationSettings", [](auto& t) {
    t.Summary(
        "How a scene's navigation mesh is baked: \"settings\": {\"navigation\": {...}} in the scene file.");
    // Radius, height and voxelSize have lower bounds above 0, while climb may be 0 (no step) and
    // slope may be 0 (flat ground only). The slope range ends at 89, short of a vertical wall.
    t.Field("agentRadius", &NavigationSettings::agentRadius).Unit("metres").Range(0.01, 100);
    t.Field("agentHeight", &NavigationSettings::agentHeight).Unit("metres").Range(0.05, 1000);
    t.Field("agentClimb", &NavigationSettings::agentClimb).Unit("metres").Range(0, 1000);
    t.Field("agentSlope", &NavigationSettings::agentSlope).Unit("degrees").Range(0, 89);
    t.Field("voxelSize", &NavigationSettings::voxelSize).Unit("metres").Range(0.01, 10);
    t.Field("bakedFile", &NavigationSettings::bakedFile);
});

// Min(0) lets each number be 0 by itself. The Check at the end looks at pairs of fields, where a 0
// that is fine alone stops the agent from doing what another field asks for.
const TypeRegistrar<NavMeshAgent, Component> kAgent("Engine.NavMeshAgent", [](auto& t) {
    t.Summary("Walks its object over the navigation mesh to a destination, turning and braking as it goes.");
    t.Field("radius", &NavMeshAgent::radius).Unit("metres").Min(0);
    t.Field("height", &NavMeshAgent::height).Unit("metres").Min(0);
    t.Field("speed", &NavMeshAgent::speed).Unit("metres per second").Min(0);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed).Unit("degrees per second").Min(0);
    t.Field("acceleration", &NavMeshAgent::acceleration).Unit("metres per second²").Min(0);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance).Unit("metres").Min(0);
    t.Field("autoBraking", &NavMeshAgent::autoBraking);
    t.Field("isStopped", &NavMeshAgent::isStopped);
    t.Field("updatePosition", &NavMeshAgent::updatePosition);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
    t.Field("updateUpAxis", &NavMeshAgent::updateUpAxis);
    t.Check([](const NavMeshAgent& a, Problems& out) {
        // A speed of 3 with an acceleration of 0 is reported; a speed of 0 with an acceleration of
        // 0 is not, since such an agent is not meant to move.
        if (a.speed > 0.0f && a.acceleration <= 0.0f)
            out.push_back("acceleration: 0, so the agent never starts moving");
        // An angularSpeed of 0 passes without a message when updateRotation is off.
        if (a.updateRotation && a.angularSpeed <= 0.0f)
            out.push_back(
                "angularSpeed: 0 with updateRotation on, so the agent never turns the way it walks");
    });
});

}  // namespace
}  // namespace Engine
