/*
 * Saves position, rotation and scale together and restores them part by part. GetSaveData always
 * writes all three; the switches matter only in OnLoad. Loading lays the record over a copy of the
 * current values, checks the shape of the whole record, and only then changes the transform,
 * leaving out a part whose numbers are unusable.
 */
#include "storyloom/persistence/RememberTransform.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Transform.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
std::string NotFinite(const char* part) {
    return std::string("Remembered transform: the saved ") + part +
           " has a part that is not a finite number; kept the current " + part;
}
// Missing members keep `out`'s values; false when the record does not fit.
bool ReadMemory(const Json& root, RememberTransform::Memory& out) {
    if (!root.is_object()) return false;
    // Read into a copy so a bad part spoils nothing: with a good position and the text "big" as
    // scale, the result is false and `out` keeps its old position too.
    RememberTransform::Memory read = out;
    if (auto it = root.find("position"); it != root.end() && !RecordJson::ReadVector3(*it, read.position))
        return false;
    if (auto it = root.find("rotation"); it != root.end() && !RecordJson::ReadQuaternion(*it, read.rotation))
        return false;
    if (auto it = root.find("scale"); it != root.end() && !RecordJson::ReadVector3(*it, read.scale))
        return false;
    out = read;
    return true;
}
}  // namespace

std::string RememberTransform::ToJson(const Memory& memory) {
    RecordJson::Writer& w = RecordJson::SharedWriter();
    w.BeginObject().Key("position").Vector3(memory.position).Key("rotation").Quaternion(memory.rotation);
    w.Key("scale").Vector3(memory.scale).EndObject();
    return w.Text();
}

SaveRecord RememberTransform::GetSaveData() {
    // Gives a null record, which means nothing to store.
    if (!GetSceneObject()) return {};
    Engine::Transform& transform = GetTransform();
    Memory memory{transform.Position(), transform.Rotation(), transform.LocalScale()};
    return SaveRecord::FromJson(ToJson(memory));
}

bool RememberTransform::OnLoad(const SaveRecord& data) {
    // Nothing to apply is not a failure; false would make the manager log an error and reset this
    // object.
    if (isDestroyed || !GetSceneObject() || !data.HasJson()) return true;
    Engine::Transform& transform = GetTransform();
    // The current values stand in for missing members: a record holding only a position of (1, 2,
    // 3) moves the object there and sets its own rotation and scale again.
    Memory memory{transform.Position(), transform.Rotation(), transform.LocalScale()};
    Json root;
    // Both failures return before the transform has changed.
    if (!RecordJson::Parse(data.Json(), root) || !ReadMemory(root, memory)) return false;
    RecordJson::ReportUnknownMembers(root, {"position", "rotation", "scale"}, GetUniqueName(), this);
    // Nothing that is not finite reaches the transform: such a part keeps its current value.
    if (rememberPosition) {
        // The test covers the whole vector: one infinite coordinate keeps all three current ones.
        if (Finite(memory.position))
            transform.SetPosition(memory.position);
        else
            Engine::Log::Warning(NotFinite("position"), this);
    }
    // With the switch off the part is neither applied nor warned about.
    if (rememberRotation) {
        // A stored rotation of zero length cannot orient anything either.
        float length = glm::length(memory.rotation);
        // One NaN component makes the length NaN, so this single test covers all four. Dividing
        // restores unit length: x, y, z of 0 and w of 2 become w of 1. The lower bound avoids
        // dividing by almost nothing.
        if (std::isfinite(length) && length > 1e-5f)
            transform.SetRotation(memory.rotation / length);
        else
            Engine::Log::Warning(
                "Remembered transform: the saved rotation is not a rotation (zero length or not finite); "
                "kept "
                "the current rotation",
                this);
    }
    if (rememberScale) {
        // Zero and negative scales are finite and are applied as stored.
        if (Finite(memory.scale))
            transform.SetLocalScale(memory.scale);
        else
            Engine::Log::Warning(NotFinite("scale"), this);
    }
    // True even if a part was skipped, so the parts already applied are kept.
    return true;
}

namespace {
// The switches are fields of the component, not of the record, so changing one alters how existing
// saves load.
const Engine::TypeRegistrar<RememberTransform, RememberBase> kRememberTransform(
    "Storyloom.Core.RememberTransform", [](auto& t) {
        t.Field("rememberPosition", &RememberTransform::rememberPosition);
        t.Field("rememberRotation", &RememberTransform::rememberRotation);
        t.Field("rememberScale", &RememberTransform::rememberScale);
    });
}  // namespace

}  // namespace Storyloom::Core
