#pragma once
/// Shows one profile slot in two optional text labels: its number (`formatProfile`, a composite
/// format such as "{0:00}") and the date it was last saved (`formatDate`, a date pattern such as
/// "dd/MM/yyyy HH:mm"). It fills them on its first frame and again after every save of its own
/// profile (the profile index holds the new date by then); saves of other profiles leave it as it
/// is. A profile never saved shows its number and leaves the date label untouched.

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

class GameProfileUI : public Engine::Component {
public:
    /// The profile shown, read for this object (to the nearest whole number).
    Variables::NumberProperty profile{1.0f};
    Engine::Ref<Engine::Text> textProfile;
    std::string formatProfile = "{0:00}";
    Engine::Ref<Engine::Text> textDate;
    std::string formatDate = "dd/MM/yyyy HH:mm";

    void Start() override;
    void OnDestroy() override;

    /// Fills the labels; with `updateProfile` other than -1, only when it is the profile shown.
    void UpdateUI(int updateProfile);

private:
    void ShowNumber(Engine::Text& label, int shown);
    uint64_t token_ = 0;
};

}  // namespace Storyloom::Core
