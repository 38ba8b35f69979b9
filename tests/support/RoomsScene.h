#pragma once
// A trigger-heavy scene for tests and benchmarks: `rooms` rooms in rows of ten, each an object
// with a saved local number, a trigger volume on a kinematic body (the player entering counts a
// visit) and a looping list (wait, count, restart); a floor under them all and a player that a
// held W walks along the row through one room in every ten.

#include <string>

namespace Testing {

/// The scene file's text. Wait times are drawn from a fixed seed, so every call gives the same text.
/// Without `loops` the rooms have no looping list (and no wait, count and restart actions).
std::string RoomsSceneJson(int rooms, bool loops = true);

/// An input script that holds W from 0.1 s on.
inline constexpr const char* kWalkInputJson = R"({"events":[{"time":0.1,"down":"W"}]})";

}  // namespace Testing
