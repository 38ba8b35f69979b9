#include "storyloom/persistence/RememberTransform.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Transform.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

namespace {
std::string Describe(const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}
}  // namespace

std::string RememberTransform::ToJson(const Memory& memory) {
    Json root = Json::object();
    root["position"] = RecordJson::Vector3(memory.position);
    root["rotation"] = RecordJson::Quaternion(memory.rotation);
    root["scale"] = RecordJson::Vector3(memory.scale);
    return RecordJson::Dump(root);
}

bool RememberTransform::FromJson(const std::string& json, Memory& out) {
    Json root;
    if (!RecordJson::Parse(json, root) || !root.is_object()) return false;
    Memory read = out;
    if (auto it = root.find("position"); it != root.end() && !RecordJson::ReadVector3(*it, read.position)) return false;
    if (auto it = root.find("rotation"); it != root.end() && !RecordJson::ReadQuaternion(*it, read.rotation))
        return false;
    if (auto it = root.find("scale"); it != root.end() && !RecordJson::ReadVector3(*it, read.scale)) return false;
    out = read;
    return true;
}

SaveRecord RememberTransform::GetSaveData() {
    if (!GetSceneObject()) return {};
    Engine::Transform& transform = GetTransform();
    Memory memory{transform.Position(), transform.Rotation(), transform.LocalScale()};
    Engine::Log::Info("Saving data: " + Describe(memory.scale), this);
    return SaveRecord::FromJson(ToJson(memory));
}

bool RememberTransform::OnLoad(const SaveRecord& data) {
    if (isDestroyed || !GetSceneObject() || !data.HasJson()) return true;
    Engine::Transform& transform = GetTransform();
    Memory memory{transform.Position(), transform.Rotation(), transform.LocalScale()};
    if (!FromJson(data.Json(), memory)) return false;
    Engine::Log::Info("On Load Memory Transform: " + Describe(memory.scale), this);
    // A stored rotation of zero length cannot orient anything; keep the current one.
    float length = glm::length(memory.rotation);
    if (rememberPosition) transform.SetPosition(memory.position);
    if (rememberRotation && std::isfinite(length) && length > 1e-5f) transform.SetRotation(memory.rotation / length);
    if (rememberScale) transform.SetLocalScale(memory.scale);
    return true;
}

namespace {
const Engine::TypeRegistrar<RememberTransform, RememberBase> kRememberTransform(
    "Storyloom.Core.RememberTransform", [](auto& t) {
        t.Field("rememberPosition", &RememberTransform::rememberPosition);
        t.Field("rememberRotation", &RememberTransform::rememberRotation);
        t.Field("rememberScale", &RememberTransform::rememberScale);
    });
}  // namespace

}  // namespace Storyloom::Core
