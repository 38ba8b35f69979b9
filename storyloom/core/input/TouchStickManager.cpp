/*
 * Keeps one on-screen stick alive under the service's object and decides when it is seen. OnCreate
 * makes the stick, listens for scene loads and then attaches to the player already in the scene,
 * if there is one. Three paths end in SetVisibility: a scene load, a change of the player's
 * controllable flag, and each GetDirection call; the latest one wins. The other methods read the
 * stick through a Ref that may be empty, so the service goes on working without a stick and
 * reports no direction.
 */
#include "storyloom/core/input/TouchStickManager.h"

#include <filesystem>

#include "platform/assets/Instantiate.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/characters/PlayerCharacter.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/DatabaseGeneral.h"

namespace Storyloom::Core {

namespace {

// Held by the World and reached by its type through World::Local, so the flag starts as false in
// each World.
struct ForceUsage {
    bool force = false;
};

// The stick a project without a template of its own gets: an overlay canvas above the others
// with a 200-pixel base near the bottom-left corner and an 80-pixel knob in it.
TouchStick* BuildDefaultStick(Engine::World& world, Engine::Transform& parent) {
    Engine::SceneObject* root = world.CreateObject("TouchStick", &parent);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = 100;
    root->AddComponent<Engine::GraphicRaycaster>();
    Engine::SceneObject* base = world.CreateObject("Base", &root->GetTransform());
    auto* baseImage = base->AddComponent<Engine::Image>();
    baseImage->color = Engine::Color(1.0f, 1.0f, 1.0f, 0.25f);
    auto* baseRect = Engine::RectTransform::Of(*base);
    baseRect->anchorMin = baseRect->anchorMax = {0.0f, 0.0f};
    baseRect->sizeDelta = {200.0f, 200.0f};
    baseRect->anchoredPosition = {160.0f, 160.0f};
    Engine::SceneObject* knob = world.CreateObject("Knob", &base->GetTransform());
    auto* knobImage = knob->AddComponent<Engine::Image>();
    knobImage->color = Engine::Color(1.0f, 1.0f, 1.0f, 0.6f);
    // The knob is left out of raycasts so that a press on it lands on the base beneath, the object
    // that carries the TouchStick.
    knobImage->raycastTarget = false;
    // TouchStick::Follow moves the knob by a third of the base's size, so full deflection on one
    // axis shifts it 200 / 3, about 67 units.
    Engine::RectTransform::Of(*knob)->sizeDelta = {80.0f, 80.0f};
    auto* stick = base->AddComponent<TouchStick>();
    stick->jsContainer = baseImage;
    stick->joystick = knobImage;
    return stick;
}

// The template at RESOURCE_PATH, looked for quietly: a project without one is normal.
std::shared_ptr<Engine::Template> ResourceTemplate() {
    Engine::Resources* resources = Engine::Resources::Current();
    if (!resources) return nullptr;
    std::string error;
    const std::filesystem::path file = resources->Resolve(TouchStickManager::RESOURCE_PATH, error);
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as no
    // template, and the built-in stick is used.
    if (file.empty() || !std::filesystem::exists(file, ec)) return nullptr;
    return resources->Load<Engine::Template>(TouchStickManager::RESOURCE_PATH);
}

}  // namespace

bool TouchStickManager::FORCE_USAGE() {
    Engine::World* world = Engine::World::Current();
    return world && world->Local<ForceUsage>().force;
}

// The flag lives in the World, so a call made while no World is current is dropped, not
// remembered.
void TouchStickManager::SetForceUsage(bool force) {
    if (Engine::World* world = Engine::World::Current()) world->Local<ForceUsage>().force = force;
}

void TouchStickManager::OnCreate() {
    CreateStick();
    // The listener holds a Ref and tests it on each call, so a load reported after the service is
    // gone does nothing.
    sceneLoaded_ = GetWorld().GetSceneManager().sceneLoaded.Subscribe(
        [ref = Engine::Ref<TouchStickManager>(this)](Engine::Scene&, Engine::LoadSceneMode) {
            if (auto* self = ref.Get()) self->OnSceneLoaded();
        });
    UpdatePlayerSubscription();
}

// Both tokens are given back while the events they belong to can still be reached. A player
// already destroyed leaves listenedPlayer_ empty, and then there is nothing to unsubscribe from.
void TouchStickManager::OnDestroy() {
    if (sceneLoaded_) GetWorld().GetSceneManager().sceneLoaded.Unsubscribe(sceneLoaded_);
    if (Characters::Character* player = listenedPlayer_.Get())
        player->onIsControllable.Unsubscribe(controllableListener_);
    Singleton<TouchStickManager>::OnDestroy();
}

void TouchStickManager::CreateStick() {
    std::shared_ptr<Engine::Template> source = DatabaseGeneral::Load()->templateTouchstick;
    if (!source) source = ResourceTemplate();
    Engine::Transform& parent = GetSceneObject()->GetTransform();
    if (!source) {
        touchStick = BuildDefaultStick(GetWorld(), parent);
        return;
    }
    Engine::SceneObject* copy = Engine::Instantiate(*source, &parent);
    TouchStick* stick = copy ? copy->GetComponentInChildren<TouchStick>(true) : nullptr;
    if (copy && !stick)
        Engine::Log::Warning("TouchStickManager: the touch stick template '" + source->ResourcePath() +
                                 "' has no TouchStick; there is no on-screen stick",
                             this);
    // Null both when instantiation gave no object and when the copy holds no TouchStick; only the
    // second case is logged above.
    touchStick = stick;
}

void TouchStickManager::OnSceneLoaded() {
    // Only the presence of a hook counts here. If that player cannot be controlled, the next
    // GetDirection call for it hides the stick.
    SetVisibility(HookPlayer::Instance() != nullptr);
    UpdatePlayerSubscription();
}

void TouchStickManager::UpdatePlayerSubscription() {
    HookPlayer* hook = HookPlayer::Instance();
    Engine::SceneObject* object = hook ? hook->GetSceneObject() : nullptr;
    auto* player = object ? object->GetComponent<Characters::PlayerCharacter>() : nullptr;
    // Without a PlayerCharacter the earlier subscription, if any, stays as it was.
    if (!player) return;
    // Removed, then added: one listener however often the scenes load, on the latest player.
    if (Characters::Character* old = listenedPlayer_.Get())
        old->onIsControllable.Unsubscribe(controllableListener_);
    // The token belongs to the event of the player in listenedPlayer_, so the two are replaced
    // together, after the old token has been used.
    controllableListener_ =
        player->onIsControllable.Subscribe([ref = Engine::Ref<TouchStickManager>(this)](bool controllable) {
            if (auto* self = ref.Get()) self->SetVisibility(controllable);
        });
    listenedPlayer_ = player;
}

void TouchStickManager::SetVisibility(bool visible) {
    if (TouchStick* stick = touchStick.Get()) stick->GetSceneObject()->SetActive(visible);
}

glm::vec2 TouchStickManager::GetDirection(const Characters::Character* player) {
    return GetDirection(player && player->IsControllable());
}

// Asking for the direction also shows or hides the stick, so a caller that passes false hides it
// even if the scene load had just shown it.
glm::vec2 TouchStickManager::GetDirection(bool controllable) {
    SetVisibility(controllable);
    TouchStick* stick = touchStick.Get();
    return controllable && stick ? stick->GetDirection() : glm::vec2(0.0f);
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<TouchStickManager, Engine::Component> kTouchStickManager(
    "Storyloom.Core.TouchStickManager", [](auto& t) {
        t.Summary(
            "The touch stick service: shows the on-screen stick while the player can be controlled and gives "
            "its direction.");
        t.State("touchStick", &TouchStickManager::touchStick);
    });

}  // namespace
}  // namespace Storyloom::Core
