/*
 * Checks how a Variable stores, converts and returns values. The conversion table feeds Update
 * with values of many kinds and reads the outcome back with Get; the tests after it cover saving,
 * switching between types, copying, typed reads and the lifetime of referenced assets. A variable
 * has a separate holder for each kind of value, and `type` selects the one that Update and Get
 * use, which is why several tests write to holders directly. The last test stands apart from the
 * fixture and checks tag colours.
 */
#include <gtest/gtest.h>

#include <functional>

#include "VariablesFixture.h"
#include "storyloom/variables/Tag.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Testing::DT;

namespace {

// The fixture owns both assets through shared_ptr, because the values in the tests are built from
// raw pointers and do not keep an asset alive themselves. The object and its component serve as
// valid and invalid scene references.
class VariableModel : public Testing::TestWorld {
protected:
    void SetUp() override {
        texture = std::make_shared<Engine::Asset>();
        texture->name = "Wood";
        sprite = std::make_shared<Engine::Asset>();
        sprite->name = "Icon";
        object = Make("Crate");
        component = object->AddComponent<Engine::Component>();
    }
    std::shared_ptr<Engine::Asset> texture, sprite;
    Engine::SceneObject* object = nullptr;
    Engine::Component* component = nullptr;
};

}  // namespace

// Every data type against values of every kind: what Update accepts, what the variable then
// holds, and that a refused value leaves the previous one in place.
TEST_F(VariableModel, ConversionsTable) {
    auto tex = [&] { return Value::Texture(Engine::Ref<Engine::Object>(texture.get())); };
    auto spr = [&] { return Value::Sprite(Engine::Ref<Engine::Object>(sprite.get())); };
    auto obj = [&] { return Value::SceneObject(Engine::Ref<Engine::Object>(object)); };
    struct Case {
        DT type;
        // Inputs and results are functions so that rows can build references from the fixture's
        // pointers as well as return constants.
        std::function<Value()> input;
        bool accepted;
        std::function<Value()> holds;  // the value afterwards (for refused cases: the previous)
        const char* what;
    };
    // These must match what the loop below writes into the holders before Update; refused rows
    // compare against them.
    const Value prevStr("before"), prevNum(9.0f), prevBol(true), prevCol(Engine::Color(0.1f, 0.2f, 0.3f, 0.4f)),
        prevVc2(glm::vec2(9, 9)), prevVc3(glm::vec3(9, 9, 9));
    // Wraps a constant as a function, capturing it by copy so that the row can outlive the
    // argument.
    auto same = [](Value v) { return [v] { return v; }; };
    // Conversions run one way: true becomes the number 1, but 1 is refused as a boolean, and
    // numeric text becomes a number while a number is refused as text. Null depends on the type:
    // it empties a text, clears a texture or scene object, and is refused by Number and Bool.
    // References are checked by what they point at, so a scene object wrapped as a texture is
    // refused.
    const Case cases[] = {
        {DT::String, same("abc"), true, same("abc"), "text"},
        {DT::String, same(Value()), true, same(""), "null text is kept as empty text"},
        {DT::String, same(3), false, same(prevStr), "a number is not text"},
        {DT::String, same(true), false, same(prevStr), "a boolean is not text"},
        {DT::Number, same(3), true, same(3.0f), "an integer"},
        {DT::Number, same(2.5), true, same(2.5f), "a double"},
        {DT::Number, same("1.25"), true, same(1.25f), "numeric text"},
        {DT::Number, same(" -7 "), true, same(-7.0f), "numeric text with spaces and a sign"},
        {DT::Number, same("ten"), false, same(prevNum), "text that is not a number"},
        {DT::Number, same(true), true, same(1.0f), "a boolean converts to 1"},
        {DT::Number, same(Value()), false, same(prevNum), "null"},
        {DT::Number, same(glm::vec3(1, 2, 3)), false, same(prevNum), "a vector"},
        {DT::Bool, same(false), true, same(false), "a boolean"},
        {DT::Bool, same(1), false, same(prevBol), "a number is not a boolean"},
        {DT::Bool, same("false"), false, same(prevBol), "no text to boolean"},
        {DT::Bool, same(Value()), false, same(prevBol), "null"},
        {DT::Color, same(Engine::Color(1, 0, 0, 1)), true, same(Engine::Color(1, 0, 0, 1)), "a colour"},
        {DT::Color, same(glm::vec3(1, 0, 0)), false, same(prevCol), "no vector to colour"},
        {DT::Vector2, same(glm::vec2(1, 2)), true, same(glm::vec2(1, 2)), "a 2-vector"},
        {DT::Vector2, same(glm::vec3(1, 2, 3)), false, same(prevVc2), "no size conversion"},
        {DT::Vector3, same(glm::vec3(1, 2, 3)), true, same(glm::vec3(1, 2, 3)), "a 3-vector"},
        {DT::Vector3, same(glm::vec2(1, 2)), false, same(prevVc3), "no size conversion"},
        {DT::Vector3, same(Engine::Color(1, 2, 3, 4)), false, same(prevVc3), "no colour to vector"},
        {DT::Texture2D, tex, true, tex, "a texture"},
        {DT::Texture2D, spr, false, same(Value()), "a sprite is not a texture"},
        {DT::Texture2D, same(Value()), true, same(Value()), "null"},
        {DT::Texture2D, [&] { return Value::Texture(Engine::Ref<Engine::Object>(object)); }, false, same(Value()),
         "a scene object posing as a texture"},
        {DT::Sprite, spr, true, spr, "a sprite"},
        {DT::Sprite, tex, false, same(Value()), "a texture is not a sprite"},
        {DT::SceneObject, obj, true, obj, "a scene object"},
        {DT::SceneObject, [&] { return Value::SceneObject(Engine::Ref<Engine::Object>(component)); }, false,
         same(Value()), "a component is not a scene object"},
        {DT::SceneObject, same(Value()), true, same(Value()), "null"},
        {DT::SceneObject, same(5), false, same(Value()), "a number"},
        {DT::Null, same(5), false, same(Value()), "Null stores nothing"},
    };
    for (const Case& c : cases) {
        Variable v;
        // Setting the field directly selects the holder without passing through any conversion.
        v.type = c.type;
        // The value holders get a known content so that a refused update can be told from one that
        // resets to a default. The reference holders stay empty, so refused references read as
        // null.
        v.varStr.value = "before";
        v.varNum.value = 9.0f;
        v.varBol.value = true;
        v.varCol.value = prevCol.AsColor();
        v.varVc2.value = glm::vec2(9, 9);
        v.varVc3.value = glm::vec3(9, 9, 9);
        EXPECT_EQ(v.Update(c.input()), c.accepted) << c.what;
        EXPECT_EQ(v.Get(), c.holds()) << c.what << ": holds " << v.Get().ToString();
    }
}

// Which types go into saved games, whatever the save flag says, and their display names.
TEST_F(VariableModel, SavingEligibilityAndNames) {
    struct Row {
        DT type;
        bool canSave;
        const char* name;
    };
    const Row rows[] = {{DT::Null, false, "Null"},         {DT::String, true, "String"},
                        {DT::Number, true, "Number"},      {DT::Bool, true, "Bool"},
                        {DT::Color, true, "Color"},        {DT::Vector2, true, "Vector2"},
                        {DT::Vector3, true, "Vector3"},    {DT::Texture2D, true, "Texture2D"},
                        {DT::Sprite, true, "Sprite"},      {DT::SceneObject, false, "Scene Object"}};
    for (const Row& r : rows) {
        // The save flag is true in every row, so a false CanSave can come from the type alone.
        Variable v("v", r.type, Value(), true);
        EXPECT_EQ(v.CanSave(), r.canSave) << r.name;
        // The static check takes the type as an int and has to agree with the member function.
        EXPECT_EQ(VariableBase::CanSaveType(static_cast<int>(r.type)), r.canSave) << r.name;
        EXPECT_STREQ(DataTypeName(r.type), r.name);
    }
    Variable outOfRange;
    // A number outside the enumeration is treated as Null: it cannot be saved and reads as null.
    outOfRange.type = static_cast<DT>(42);
    EXPECT_EQ(outOfRange.GetDataType(), DT::Null);
    EXPECT_FALSE(outOfRange.CanSave());
    EXPECT_TRUE(outOfRange.Get().IsNull());
}

TEST_F(VariableModel, TypeChangesKeepHoldersAndCopiesAreIndependent) {
    Variable v("hp", DT::Number, 3);
    EXPECT_EQ(v.Get<float>(), 3.0f);
    // Set switches the type and writes the text holder; the 3 in the number holder is not touched.
    EXPECT_TRUE(v.Set(DT::String, "full"));
    EXPECT_EQ(v.Get<std::string>(), "full");
    v.type = DT::Number;  // back: the number holder still has its value
    EXPECT_EQ(v.Get<float>(), 3.0f);

    // `type` is still Number here, so the object goes into a holder that is not selected. Finding
    // it in the copy below shows that copying takes all of that along.
    v.varObj.value = Engine::Ref<Engine::SceneObject>(object);
    Variable copy(v);
    copy.Update(7);
    EXPECT_EQ(v.Get<float>(), 3.0f);
    EXPECT_EQ(copy.Get<float>(), 7.0f);
    EXPECT_EQ(copy.varObj.value.Get(), object);  // references are shared, not cloned

    // A refused constructor value leaves the holder's default; the save flag is set last.
    Variable refused("flag", DT::Bool, "yes", false);
    // "yes" is no boolean, so the constructor's value is dropped and the default false remains.
    EXPECT_FALSE(refused.Get<bool>());
    EXPECT_FALSE(refused.save);
}

// Typed reads of null or another type give the neutral default; int reads round down and saturate.
TEST_F(VariableModel, TypedReadsGiveNeutralDefaults) {
    Variable text("t", DT::String, "x");
    EXPECT_EQ(text.Get<float>(), 0.0f);
    EXPECT_EQ(text.Get<bool>(), false);
    EXPECT_EQ(text.Get<glm::vec3>(), glm::vec3(0.0f));
    EXPECT_EQ(text.Get<Engine::SceneObject*>(), nullptr);
    Variable none;
    EXPECT_EQ(none.Get<std::string>(), "");
    struct IntCase {
        float in;
        int out;
    };
    // Rounding goes down and not toward zero, so -0.5 gives -1. Values beyond int stop at its
    // limits (1e20 gives INT32_MAX), and NaN gives 0.
    for (IntCase c : {IntCase{2.7f, 2}, {-0.5f, -1}, {3.0f, 3}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN},
                      {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        Variable n("n", DT::Number, c.in);
        EXPECT_EQ(n.Get<int>(), c.out) << c.in;
    }
}

// A weakly held texture reads as none once the asset is gone; the designed one is kept alive.
TEST_F(VariableModel, AssetReferencesFollowTheirAsset) {
    Variable v("skin", DT::Texture2D, Value());
    {
        // This is the sole owner of the asset, so leaving the block destroys it while the variable
        // still refers to it.
        auto temporary = std::make_shared<Engine::Asset>();
        EXPECT_TRUE(v.Update(Value::Texture(Engine::Ref<Engine::Object>(temporary.get()))));
        EXPECT_EQ(v.Get<Engine::Object*>(), temporary.get());
    }
    // The variable must notice that the asset is gone and return null, not a dangling pointer.
    EXPECT_TRUE(v.Get().IsNull());
    v.varTxt.value = texture;  // designed: owned
    EXPECT_EQ(v.Get<Engine::Object*>(), texture.get());
    EXPECT_TRUE(v.Update(Value::Texture(Engine::Ref<Engine::Object>(texture.get()))));
    // Writing back the asset that is already owned must not turn the owning reference into a weak
    // one.
    EXPECT_EQ(v.varTxt.value, texture);  // the same asset: still owned
}

TEST(VariableTags, PaletteAndHexColours) {
    EXPECT_STREQ(Tag::COLOR_NAMES[0], "Red");
    EXPECT_STREQ(Tag::COLOR_HEXS[11], "#f76707");
    EXPECT_EQ(GlobalTags().tags.size(), 32u);
    HexColor red("#ff0000");
    EXPECT_EQ(red.GetColor(), Engine::Color(1, 0, 0, 1));
    HexColor bad("#zz0000");
    // Text that does not parse gives white, and `init` is true afterwards just as for a valid
    // colour.
    EXPECT_EQ(bad.GetColor(), Engine::Color::White());
    EXPECT_TRUE(bad.init);
}
