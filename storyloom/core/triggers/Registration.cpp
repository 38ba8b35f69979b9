// Registers triggers and the general igniters (and the key code names they use in files).
#include "platform/input/KeyCode.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/IgnitersPhysics.h"
#include "storyloom/core/triggers/Trigger.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Key codes are written by name in files ("Space", "E", "Mouse0").
const bool kKeyCodes = [] {
    Engine::EnumInfo info{"Engine.KeyCode", std::type_index(typeid(Engine::KeyCode)), {}};
    for (int code = 0; code < Engine::kKeyCodeCount; ++code) {
        std::string name = Engine::KeyCodeName(static_cast<Engine::KeyCode>(code));
        if (!name.empty() && Engine::KeyCodeFromName(name) == static_cast<Engine::KeyCode>(code))
            info.values.emplace_back(name, code);
    }
    Engine::TypeRegistry::AddEnum(std::move(info));
    return true;
}();

const EnumRegistrar<Trigger::ItemOpts> kItemOpts("Storyloom.Core.Trigger.ItemOpts",
                                                 {{"Conditions", Trigger::ItemOpts::Conditions},
                                                  {"Actions", Trigger::ItemOpts::Actions}});
const EnumRegistrar<ReleaseType> kReleaseType("Storyloom.Core.ReleaseType",
                                              {{"OnKeyUp", ReleaseType::OnKeyUp}, {"OnTimeout", ReleaseType::OnTimeout}});
const EnumRegistrar<MouseReleaseType> kMouseReleaseType(
    "Storyloom.Core.MouseReleaseType", {{"OnMouseUp", MouseReleaseType::OnMouseUp}, {"OnTimeout", MouseReleaseType::OnTimeout}});
const EnumRegistrar<MouseButton> kMouseButton(
    "Storyloom.Core.MouseButton",
    {{"Left", MouseButton::Left}, {"Right", MouseButton::Right}, {"Middle", MouseButton::Middle}});
const EnumRegistrar<ClickType> kClickType("Storyloom.Core.ClickType",
                                          {{"SingleClick", ClickType::SingleClick}, {"DoubleClick", ClickType::DoubleClick}});

const TypeRegistrar<PlatformIgniters> kPlatformIgniters("Storyloom.Core.PlatformIgniters", [](auto& t) {
    t.Field("keys", &PlatformIgniters::keys);
    t.Field("values", &PlatformIgniters::values);
});
const TypeRegistrar<Trigger::Item> kItem("Storyloom.Core.Trigger.Item", [](auto& t) {
    t.Field("option", &Trigger::Item::option);
    t.Field("conditions", &Trigger::Item::conditions);
    t.Field("actions", &Trigger::Item::actions);
});
const TypeRegistrar<Trigger, Component> kTrigger("Storyloom.Core.Trigger", [](auto& t) {
    t.Field("igniters", &Trigger::igniters);
    t.Field("items", &Trigger::items);
    t.Field("minDistance", &Trigger::minDistance);
    t.Field("minDistanceToPlayer", &Trigger::minDistanceToPlayer);
    t.Message("Execute", static_cast<void (Trigger::*)()>(&Trigger::Execute));
});

const TypeRegistrar<Igniter, Component> kIgniter("Storyloom.Core.Igniter", [](auto& t) {
    t.Field("trigger", &Igniter::trigger);
    t.Field("isExitingApplication", &Igniter::isExitingApplication);
});
const TypeRegistrar<IgniterStart, Igniter> kStart("Storyloom.Core.IgniterStart", [](auto&) {});
const TypeRegistrar<IgniterOnEnable, Igniter> kOnEnable("Storyloom.Core.IgniterOnEnable", [](auto&) {});
const TypeRegistrar<IgniterOnDisable, Igniter> kOnDisable("Storyloom.Core.IgniterOnDisable", [](auto&) {});
const TypeRegistrar<IgniterVisible, Igniter> kVisible("Storyloom.Core.IgniterVisible", [](auto&) {});
const TypeRegistrar<IgniterInvisible, Igniter> kInvisible("Storyloom.Core.IgniterInvisible", [](auto&) {});
const TypeRegistrar<IgniterKeyDown, Igniter> kKeyDown("Storyloom.Core.IgniterKeyDown",
                                                      [](auto& t) { t.Field("keyCode", &IgniterKeyDown::keyCode); });
const TypeRegistrar<IgniterKeyUp, Igniter> kKeyUp("Storyloom.Core.IgniterKeyUp",
                                                  [](auto& t) { t.Field("keyCode", &IgniterKeyUp::keyCode); });
const TypeRegistrar<IgniterWhileKeyDown, Igniter> kWhileKeyDown("Storyloom.Core.IgniterWhileKeyDown",
                                                                [](auto& t) { t.Field("key", &IgniterWhileKeyDown::key); });
const TypeRegistrar<IgniterKeyHold, Igniter> kKeyHold("Storyloom.Core.IgniterKeyHold", [](auto& t) {
    t.Field("keyCode", &IgniterKeyHold::keyCode);
    t.Field("holdTime", &IgniterKeyHold::holdTime);
    t.Field("execute", &IgniterKeyHold::execute);
    t.Field("downTime", &IgniterKeyHold::downTime);
    t.Field("isPressing", &IgniterKeyHold::isPressing);
});
const TypeRegistrar<IgniterMouseDown, Igniter> kMouseDown("Storyloom.Core.IgniterMouseDown",
                                                          [](auto& t) { t.Field("mouseButton", &IgniterMouseDown::mouseButton); });
const TypeRegistrar<IgniterMouseUp, Igniter> kMouseUp("Storyloom.Core.IgniterMouseUp",
                                                      [](auto& t) { t.Field("mouseButton", &IgniterMouseUp::mouseButton); });
const TypeRegistrar<IgniterWhileMouseDown, Igniter> kWhileMouseDown(
    "Storyloom.Core.IgniterWhileMouseDown", [](auto& t) { t.Field("mouseButton", &IgniterWhileMouseDown::mouseButton); });
const TypeRegistrar<IgniterMouseEnter, Igniter> kMouseEnter("Storyloom.Core.IgniterMouseEnter", [](auto&) {});
const TypeRegistrar<IgniterMouseExit, Igniter> kMouseExit("Storyloom.Core.IgniterMouseExit", [](auto&) {});
const TypeRegistrar<IgniterHoverPressKey, Igniter> kHoverPressKey("Storyloom.Core.IgniterHoverPressKey", [](auto& t) {
    t.Field("keyCode", &IgniterHoverPressKey::keyCode);
    t.Field("isMouseOver", &IgniterHoverPressKey::isMouseOver);
});
const TypeRegistrar<IgniterHoverHoldKey, Igniter> kHoverHoldKey("Storyloom.Core.IgniterHoverHoldKey", [](auto& t) {
    t.Field("keyCode", &IgniterHoverHoldKey::keyCode);
    t.Field("holdTime", &IgniterHoverHoldKey::holdTime);
    t.Field("execute", &IgniterHoverHoldKey::execute);
    t.Field("downTime", &IgniterHoverHoldKey::downTime);
    t.Field("isPressing", &IgniterHoverHoldKey::isPressing);
    t.Field("isMouseOver", &IgniterHoverHoldKey::isMouseOver);
});
const TypeRegistrar<IgniterMouseClick, Igniter> kMouseClick("Storyloom.Core.IgniterMouseClick", [](auto& t) {
    t.Field("clickType", &IgniterMouseClick::clickType);
    t.Field("lastClickTime", &IgniterMouseClick::lastClickTime);
});
const TypeRegistrar<IgniterMouseLeftClick, IgniterMouseClick> kLeftClick("Storyloom.Core.IgniterMouseLeftClick",
                                                                         [](auto&) {});
const TypeRegistrar<IgniterMouseRightClick, IgniterMouseClick> kRightClick("Storyloom.Core.IgniterMouseRightClick",
                                                                           [](auto&) {});
const TypeRegistrar<IgniterMouseMiddleClick, IgniterMouseClick> kMiddleClick("Storyloom.Core.IgniterMouseMiddleClick",
                                                                             [](auto&) {});
const TypeRegistrar<IgniterMouseHold, Igniter> kMouseHold("Storyloom.Core.IgniterMouseHold", [](auto& t) {
    t.Field("MOUSE_BUTTON", &IgniterMouseHold::MOUSE_BUTTON);
    t.Field("holdTime", &IgniterMouseHold::holdTime);
    t.Field("execute", &IgniterMouseHold::execute);
    t.Field("downTime", &IgniterMouseHold::downTime);
    t.Field("isPressing", &IgniterMouseHold::isPressing);
});
const TypeRegistrar<IgniterMouseHoldLeft, IgniterMouseHold> kHoldLeft("Storyloom.Core.IgniterMouseHoldLeft", [](auto&) {});
const TypeRegistrar<IgniterMouseHoldRight, IgniterMouseHold> kHoldRight("Storyloom.Core.IgniterMouseHoldRight",
                                                                        [](auto&) {});
const TypeRegistrar<IgniterMouseHoldMiddle, IgniterMouseHold> kHoldMiddle("Storyloom.Core.IgniterMouseHoldMiddle",
                                                                          [](auto&) {});
const TypeRegistrar<IgniterOnMouseEnterUI, Igniter> kEnterUI("Storyloom.Core.IgniterOnMouseEnterUI", [](auto&) {});
const TypeRegistrar<IgniterOnMouseExitUI, Igniter> kExitUI("Storyloom.Core.IgniterOnMouseExitUI", [](auto&) {});
const TypeRegistrar<IgniterEventReceive, Igniter> kEventReceive(
    "Storyloom.Core.IgniterEventReceive", [](auto& t) {
        t.Field("eventName", &IgniterEventReceive::eventName);
        t.Field("storeInvoker", &IgniterEventReceive::storeInvoker);
    });
const TypeRegistrar<IgniterInvoke, Igniter> kInvoke("Storyloom.Core.IgniterInvoke",
                                                    [](auto& t) { t.Field("storeInvoker", &IgniterInvoke::storeInvoker); });

const TypeRegistrar<VolumeIgniter, Igniter> kVolume("Storyloom.Core.VolumeIgniter", [](auto& t) {
    t.Field("storeSelf", &VolumeIgniter::storeSelf);
    t.Field("storeCollider", &VolumeIgniter::storeCollider);
});
const TypeRegistrar<CollisionIgniter, Igniter> kCollision("Storyloom.Core.CollisionIgniter", [](auto& t) {
    t.Field("storeSelf", &CollisionIgniter::storeSelf);
    t.Field("storeCollider", &CollisionIgniter::storeCollider);
});
const TypeRegistrar<IgniterPlayerEnter, Igniter> kPlayerEnter("Storyloom.Core.IgniterPlayerEnter", [](auto&) {});
const TypeRegistrar<IgniterPlayerExit, Igniter> kPlayerExit("Storyloom.Core.IgniterPlayerExit", [](auto&) {});
const TypeRegistrar<IgniterPlayerEnterPressKey, Igniter> kPlayerEnterPressKey(
    "Storyloom.Core.IgniterPlayerEnterPressKey", [](auto& t) {
        t.Field("keyCode", &IgniterPlayerEnterPressKey::keyCode);
        t.Field("playerInside", &IgniterPlayerEnterPressKey::playerInside);
    });
const TypeRegistrar<IgniterPlayerStayTimeout, Igniter> kPlayerStay("Storyloom.Core.IgniterPlayerStayTimeout", [](auto& t) {
    t.Field("duration", &IgniterPlayerStayTimeout::duration);
    t.Field("startTime", &IgniterPlayerStayTimeout::startTime);
    t.Field("hasBeenExecuted", &IgniterPlayerStayTimeout::hasBeenExecuted);
});
const TypeRegistrar<IgniterTriggerEnter, VolumeIgniter> kTriggerEnter(
    "Storyloom.Core.IgniterTriggerEnter", [](auto& t) { t.Field("otherCollider", &IgniterTriggerEnter::otherCollider); });
const TypeRegistrar<IgniterTriggerExit, VolumeIgniter> kTriggerExit(
    "Storyloom.Core.IgniterTriggerExit", [](auto& t) { t.Field("otherCollider", &IgniterTriggerExit::otherCollider); });
const TypeRegistrar<IgniterTriggerEnterTag, VolumeIgniter> kTriggerEnterTag(
    "Storyloom.Core.IgniterTriggerEnterTag", [](auto& t) { t.Field("objectWithTag", &IgniterTriggerEnterTag::objectWithTag); });
const TypeRegistrar<IgniterTriggerExitTag, VolumeIgniter> kTriggerExitTag(
    "Storyloom.Core.IgniterTriggerExitTag", [](auto& t) { t.Field("objectWithTag", &IgniterTriggerExitTag::objectWithTag); });
const TypeRegistrar<IgniterTriggerStayTimeout, VolumeIgniter> kTriggerStay("Storyloom.Core.IgniterTriggerStayTimeout",
                                                                     [](auto& t) {
    t.Field("otherCollider", &IgniterTriggerStayTimeout::otherCollider);
    t.Field("duration", &IgniterTriggerStayTimeout::duration);
    t.Field("startTime", &IgniterTriggerStayTimeout::startTime);
    t.Field("hasBeenExecuted", &IgniterTriggerStayTimeout::hasBeenExecuted);
});
const TypeRegistrar<IgniterCollisionEnter, CollisionIgniter> kCollisionEnter(
    "Storyloom.Core.IgniterCollisionEnter", [](auto& t) { t.Field("otherCollider", &IgniterCollisionEnter::otherCollider); });
const TypeRegistrar<IgniterCollisionExit, CollisionIgniter> kCollisionExit(
    "Storyloom.Core.IgniterCollisionExit", [](auto& t) { t.Field("otherCollider", &IgniterCollisionExit::otherCollider); });
const TypeRegistrar<IgniterCollisionEnterTag, CollisionIgniter> kCollisionEnterTag(
    "Storyloom.Core.IgniterCollisionEnterTag", [](auto& t) { t.Field("withTag", &IgniterCollisionEnterTag::withTag); });
const TypeRegistrar<IgniterCollisionExitTag, CollisionIgniter> kCollisionExitTag(
    "Storyloom.Core.IgniterCollisionExitTag", [](auto& t) { t.Field("withTag", &IgniterCollisionExitTag::withTag); });
const TypeRegistrar<IgniterCursorRaycast, Igniter> kCursorRaycast("Storyloom.Core.IgniterCursorRaycast",
                                                                  [](auto& t) {
    t.Field("key", &IgniterCursorRaycast::key);
    t.Field("storeCollider", &IgniterCursorRaycast::storeCollider);
});
const TypeRegistrar<IgniterRaycastMousePosition, Igniter> kRaycastMousePosition(
    "Storyloom.Core.IgniterRaycastMousePosition",
    [](auto& t) {
        t.Field("mouseButton", &IgniterRaycastMousePosition::mouseButton);
        t.Field("storeWorldPosition", &IgniterRaycastMousePosition::storeWorldPosition);
    });

}  // namespace
}  // namespace Storyloom::Core
