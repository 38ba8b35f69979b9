#pragma once
/// Gives a character its movement commands on a timetable: each step runs once, when the game
/// clock has passed its `time` (seconds after the script's first frame), in the order listed.
/// For scripted scenes, non-player characters that walk a fixed route, and runs of the
/// storyloom runner that show what a character does. Each step is written to the trace as
/// "character.command" with its command (and, for jumps and dashes, what the character answered).
///
///   { "type": "Storyloom.Characters.CharacterScript", "fields": { "steps": [
///       { "time": 0, "command": "Direction", "vector": [0, 0, 1] },
///       { "time": 1.5, "command": "Jump" },
///       { "time": 3, "command": "MoveTo", "target": "Marker", "stopThreshold": 0.2 } ] } }

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace Storyloom::Characters {

class Character;

class CharacterScript : public Engine::Component {
public:
    enum class Command {
        Direction,  ///< steer along `vector` (world; its length scales the speed)
        Tank,       ///< move along `vector` while turning by `rotationY`
        Rotation,   ///< turn in place towards `vector`
        MoveTo,     ///< walk to `target`'s position (or `vector`), stopping within `stopThreshold`
        Follow,     ///< keep between `minRadius` and `maxRadius` of `target`
        Stop,       ///< arrive where it stands
        Jump,       ///< jump with `force` (0: the locomotion's jumpForce)
        Dash,       ///< dash along `vector` with `impulse`, `duration` and `drag`
        Teleport,   ///< jump to `target`'s position and rotation (or `vector`, facing `facing`)
    };

    struct Step {
        float time = 0.0f;  ///< seconds after the script starts
        Command command = Command::Direction;
        glm::vec3 vector{0.0f};  ///< a direction or a point, as the command reads it
        Engine::Ref<Engine::SceneObject> target;
        /// A final facing for MoveTo and Teleport (zero: none).
        glm::vec3 facing{0.0f};
        float rotationY = 0.0f;       ///< -1..1
        float stopThreshold = 0.05f;  ///< metres
        float minRadius = 1.0f;       ///< metres
        float maxRadius = 2.0f;       ///< metres
        float force = 0.0f;           ///< metres per second
        float impulse = 5.0f;         ///< metres
        float duration = 0.0f;        ///< seconds
        float drag = 10.0f;
    };

    std::vector<Step> steps;
    /// The character commanded; none: the one on this object.
    Engine::Ref<Character> character;

    void Start() override;
    void Update() override;

    /// How many steps have run.
    size_t StepsRun() const { return next_; }

private:
    void Run(const Step& step, Character& who);
    float startTime_ = 0.0f;
    size_t next_ = 0;
};

}  // namespace Storyloom::Characters
