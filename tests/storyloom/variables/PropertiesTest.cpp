/*
 * Checks how a typed property or a variable reference finds its value: a constant, or a global,
 * local or list variable picked by an option or kind. The tests put variables into the fixture's
 * world, bind a property by name, owner or list position, and read it with an optional invoker
 * object from which local and list sources can be resolved. Bindings are resolved on use, so
 * changes to a variable or to the scene between two reads show in the second. A binding that leads
 * nowhere is expected to read as a neutral value and to ignore writes.
 */
#include <gtest/gtest.h>

#include "VariablesFixture.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Storyloom::Core::HookPlayer;
using Testing::DT;
using Testing::Num;
using Testing::Str;
using Kind = VariableProperty::GetVarType;
using Pos = ListVariables::Position;

namespace {
// Adds nothing to the base fixture; it only gives these tests their own suite name.
class Properties : public Testing::VariablesWorld {};
}  // namespace

// GetInt rounds down whatever the source: a constant, a global, a local, a list element.
TEST_F(Properties, NumberPropertiesReadTheirSourceAtTheMomentOfUse) {
    // The global and the invoker's local share the name "speed" but start at 3.9 and -0.1, so the
    // first global read (3) would come out as -1 if it went to the invoker's store.
    DesignGlobal(Num("speed", 3.9f));
    auto* invoker = Make("Invoker");
    AddStore(invoker, {Num("speed", -0.1f)});
    AddList(invoker, DT::Number, {Num("0", 2.7f)});

    NumberProperty constant(2.7f);
    EXPECT_EQ(constant.GetInt(), 2);
    EXPECT_EQ(constant.ToString(), "2.7");
    NumberProperty global;
    global.optionIndex = PropertyOption::UseGlobalVariable;
    global.global.name = "speed";
    EXPECT_EQ(global.GetInt(invoker), 3);
    VariablesManager::SetGlobal("speed", -0.5f);  // never cached
    // Rounding down differs from a cast to int below zero: -0.5 gives -1, where truncation would
    // give 0. The local -0.1 further down gives -1 for the same reason.
    EXPECT_EQ(global.GetInt(invoker), -1);
    // The text of a bound property names the kind of its source, not the variable or its value, so
    // it needs no invoker.
    EXPECT_EQ(global.ToString(), "(Global Variable)");
    NumberProperty local;
    local.optionIndex = PropertyOption::UseLocalVariable;
    local.local.targetType = HelperLocalVariable::Target::Invoker;
    local.local.name = "speed";
    EXPECT_EQ(local.GetInt(invoker), -1);
    EXPECT_EQ(local.ToString(), "(Local Variable)");
    NumberProperty element;
    element.optionIndex = PropertyOption::UseListVariable;
    element.list.targetType = HelperListVariable::Target::Invoker;
    EXPECT_EQ(element.GetValue(invoker), 2.7f);
    EXPECT_EQ(element.ToString(), "(List Variable)");
    NumberProperty broken;
    // A number that matches no source, as damaged data could hold, must still give a text and a
    // neutral value.
    broken.optionIndex = static_cast<PropertyOption>(9);
    EXPECT_EQ(broken.ToString(), "unknown");
    EXPECT_EQ(broken.GetValue(), 0.0f);
}

// A property bound to a missing variable, or one of another type, reads the neutral default.
TEST_F(Properties, MismatchedAndMissingVariablesReadNeutral) {
    // The text looks like a number on purpose: reading 0 and not 3 shows that a string is not
    // converted.
    DesignGlobal(Str("title", "3"));
    NumberProperty n;
    n.optionIndex = PropertyOption::UseGlobalVariable;
    n.global.name = "title";
    EXPECT_EQ(n.GetValue(), 0.0f);
    BoolProperty b;
    b.optionIndex = PropertyOption::UseGlobalVariable;
    b.global.name = "ghost";
    EXPECT_FALSE(b.GetValue());
    SceneObjectProperty o;
    o.optionIndex = PropertyOption::UseLocalVariable;
    o.local.name = "x";
    // With no invoker the local reference has no owner to search, so the object is null and its
    // name reads "(none)".
    EXPECT_EQ(o.GetValue(nullptr), nullptr);
    EXPECT_EQ(o.GetValueName(), "(none)");
    Vector3Property v;
    v.optionIndex = PropertyOption::UseListVariable;  // no list at all
    EXPECT_EQ(v.GetValue(nullptr), glm::vec3(0.0f));
}

TEST_F(Properties, ConstantTexts) {
    // A property without a constant and one holding empty text are told apart: "(none)" against
    // "".
    EXPECT_EQ(StringProperty().ToString(), "(none)");
    EXPECT_EQ(StringProperty("").ToString(), "");
    EXPECT_EQ(StringProperty("hi").ToString(), "hi");
    EXPECT_EQ(BoolProperty(true).ToString(), "true");
    EXPECT_EQ(Vector3Property(glm::vec3(1, 0.5f, 0)).ToString(), "(1, 0.5, 0)");
    EXPECT_EQ(Texture2DProperty().ToString(), "(none)");
    SceneObjectProperty o;
    o.value = Engine::Ref<Engine::SceneObject>(Make("Door"));
    EXPECT_EQ(o.ToString(), "Door");
    EXPECT_EQ(o.GetValue(), o.value.Get());
}

// Image properties give the engine's image assets: their constant, or a bound variable's texture or
// sprite; a variable of the right kind holding some other asset reads as none.
TEST_F(Properties, ImagePropertiesReadTexturesAndSprites) {
    // These shared pointers own the assets for the whole test; the rows and references below are
    // built from raw pointers to them.
    auto wall = std::make_shared<Engine::Texture2D>();
    wall->name = "Wall";
    auto brick = std::make_shared<Engine::Sprite>();
    brick->name = "Brick";
    auto other = std::make_shared<Engine::Asset>();
    DesignGlobal(Variable("skin", DT::Texture2D, Value()));
    DesignGlobal(Variable("icon", DT::Sprite, Value()));
    Texture2DProperty texture;
    texture.value = wall;
    EXPECT_EQ(texture.GetValue(), wall.get());
    EXPECT_EQ(texture.ToString(), "Wall");
    // The constant stays set to the wall texture while the property is bound, so the null expected
    // in the later rows also shows that a bound property does not fall back to its constant.
    texture.optionIndex = PropertyOption::UseGlobalVariable;
    texture.global.name = "skin";
    SpriteProperty sprite;
    sprite.optionIndex = PropertyOption::UseGlobalVariable;
    sprite.global.name = "icon";
    struct Case {
        std::shared_ptr<Engine::Asset> skin, icon;
        Engine::Texture2D* texture;
        Engine::Sprite* sprite;
    };
    // The middle row stores a plain asset that is neither a texture nor a sprite; the last one
    // clears both variables.
    const Case cases[] = {
        {wall, brick, wall.get(), brick.get()},
        {other, other, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        VariablesManager::SetGlobal("skin", Value::Texture(Engine::Ref<Engine::Object>(c.skin.get())));
        VariablesManager::SetGlobal("icon", Value::Sprite(Engine::Ref<Engine::Object>(c.icon.get())));
        EXPECT_EQ(texture.GetValue(), c.texture);
        EXPECT_EQ(sprite.GetValue(), c.sprite);
    }
}

// Writing through a list reference inserts at the selected position; reading back with the same
// reference gives the value just written.
TEST_F(Properties, ListReferencesInsertNeverOverwrite) {
    auto* holder = Make("Holder");
    auto* list = AddList(holder, DT::String, {Str("0", "a"), Str("1", "b"), Str("2", "c")});
    VariableProperty last(Kind::ListVariable);
    last.list.targetType = HelperListVariable::Target::SceneObject;
    last.list.targetObject = Engine::Ref<Engine::SceneObject>(holder);
    last.list.select = Pos::Last;
    // Last means after the end when writing and the final element when reading: a, b, c becomes a,
    // b, c, d, and the read gives d.
    last.Set("d", nullptr);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(last.Get(nullptr), Value("d"));
    // The copy keeps the same holder, so changing only the position makes the next write go to the
    // front of the same list: z, a, b, c, d.
    VariableProperty first = last;
    first.list.select = Pos::First;
    first.Set("z", nullptr);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Get(0)->Get<std::string>(), "z");
    EXPECT_EQ(first.ToString(), "list[First]");
    EXPECT_EQ(first.GetVariableID(), "First");
    EXPECT_EQ(first.GetVariableDataType(nullptr), DT::String);
    EXPECT_EQ(first.GetListVariableSceneObject(nullptr), holder);
    // A reference to a list that is not there reads nothing and writes nothing.
    VariableProperty missing(Kind::ListVariable);
    missing.Set("x", nullptr);
    EXPECT_TRUE(missing.Get(nullptr).IsNull());
    EXPECT_EQ(missing.ToStringValue(nullptr), "null");
    EXPECT_EQ(missing.GetVariableDataType(nullptr), DT::Null);
}

// Local references resolve their owner each time: the player hook, the invoker, a fixed object.
TEST_F(Properties, LocalReferencesFollowTheirTarget) {
    auto* invoker = Make("Invoker");
    AddStore(invoker, {Str("mood", "calm")});
    VariableProperty playerMood(Kind::LocalVariable);
    playerMood.local.targetType = HelperLocalVariable::Target::Player;
    playerMood.local.name = "mood";
    // No player: reads null, writes nothing, type Null.
    playerMood.Set("angry", invoker);
    EXPECT_TRUE(playerMood.Get(invoker).IsNull());
    EXPECT_EQ(playerMood.ToStringValue(invoker), "null");
    // The invoker has a "mood" too; it staying "calm" shows that the write did not fall back to
    // the invoker when no player was found.
    EXPECT_EQ(VariablesManager::GetLocal(invoker, "mood", false), Value("calm"));

    auto* player = Make("Player");
    // The hook component is what makes this object the player. The reference built earlier is not
    // touched, yet finds it on the next use.
    player->AddComponent<HookPlayer>();
    AddStore(player, {Num("mood", 5)});
    EXPECT_EQ(playerMood.GetVariableDataType(invoker), DT::Number);  // the player's, not the invoker's
    playerMood.Set(6, invoker);
    // The player's variable is a number, and a whole one is written without decimals: "6".
    EXPECT_EQ(playerMood.ToStringValue(invoker), "6");
    EXPECT_EQ(playerMood.GetLocalVariableSceneObject(invoker), player);
    EXPECT_EQ(playerMood.ToString(), "mood");

    VariableProperty unnamed(Kind::GlobalVariable);
    EXPECT_EQ(unnamed.ToString(), "(unknown)");
    // A kind outside the three known ones has a fallback for each query: "(unknown)" as its label,
    // "unknown" as its value text, an empty ID and the Null type.
    VariableProperty odd(static_cast<Kind>(5));
    EXPECT_EQ(odd.ToString(), "(unknown)");
    EXPECT_EQ(odd.ToStringValue(nullptr), "unknown");
    EXPECT_EQ(odd.GetVariableID(), "");
    EXPECT_EQ(odd.GetVariableDataType(nullptr), DT::Null);
}
