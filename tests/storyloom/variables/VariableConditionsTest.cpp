// The typed variable comparisons checked through a real condition list, one table per type: what
// the variable holds (or that it is missing, or of another type), what it is compared to, and
// the answer.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "VariablesFixture.h"
#include "storyloom/variables/VariableConditions.h"
#include "support/AllocationCounter.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Testing::DT;
using C = ConditionVariable::Comparison;

namespace {

// Adds to the variables world one global per data type and a condition list on an object of its
// own. A test makes a condition with New, sets what it compares to, and passes it to Check, which
// stores the value and asks the list. No global is called missing, so that name stands for a
// variable that does not exist.
class VariableConditions : public Testing::VariablesWorld {
public:
    void SetUp() override {
        for (auto [name, type] : std::initializer_list<std::pair<const char*, DT>>{{"number", DT::Number},
                                                                                   {"flag", DT::Bool},
                                                                                   {"text", DT::String},
                                                                                   {"tint", DT::Color},
                                                                                   {"spot", DT::Vector2},
                                                                                   {"place", DT::Vector3},
                                                                                   {"who", DT::SceneObject},
                                                                                   {"icon", DT::Sprite},
                                                                                   {"skin", DT::Texture2D}})
            DesignGlobal(Variable(name, type, Value()));
        // Check leaves this text alone, so rows that need a variable of the wrong type can bind to
        // it.
        DesignGlobal(Testing::Str("words", "seven"));
        DesignGlobal(Testing::Num("limit", 3));
        holder = Make("Conditions");
        list = holder->AddComponent<Storyloom::Core::IConditionsList>();
        RunFrames(1);
    }

    /// Writes `stored` into the global `variable` (unless it is "missing"), then checks a
    /// condition list holding only `condition`.
    bool Check(ConditionVariable& condition, const std::string& variable, const Value& stored) {
        // These two keep their state whatever the row says: missing must stay absent and words
        // must stay a text, so stored is ignored for both.
        if (variable != "missing" && variable != "words") {
            // A refused write would leave an earlier row's value in place and the answer would be
            // about that one, so the write itself is checked.
            EXPECT_TRUE(VariablesManager::SetGlobal(variable, stored))
                << variable << " took " << stored.ToString();
        }
        // Replacing the whole list leaves out the conditions made for earlier rows, which are
        // still components of the holder.
        list->conditions = {Engine::Ref<Storyloom::Core::ICondition>(&condition)};
        return list->Check(holder, {});
    }
    // Adds one more condition component to the holder at each call and binds it to a global by
    // name. The component belongs to the holder, so the reference is good only while the holder
    // lives.
    template <class T>
    T& New(const std::string& variable) {
        T& c = *holder->AddComponent<T>();
        c.variable.global.name = variable;
        return c;
    }

    Engine::SceneObject* holder;
    Storyloom::Core::IConditionsList* list;
};

Value Object(Engine::Object* o) {
    return Value::SceneObject(Engine::Ref<Engine::Object>(o));
}

// The equality rows sit on either side of an allowance of a millionth of the larger magnitude, or
// 8 float epsilons near zero. At 1e8 a millionth is 100, so 64 apart passes and 200 does not; 8 *
// 1.19e-7 is about 9.5e-7, so 9e-7 passes against zero and 1e-5 does not. Integer equality rounds
// halves to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
TEST_F(VariableConditions, NumberComparesApproximatelyAsIntegersAndInOrder) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* variable;
        float stored;
        C comparison;
        float compareTo;
        bool expected;
    } const cases[] = {
        {"equal", "number", 1, C::Equal, 1, true},
        {"0.1 + 0.2 is about 0.3", "number", 0.1f + 0.2f, C::Equal, 0.3f, true},
        {"a millionth apart at 1e8 is equal", "number", 1e8f, C::Equal, 1e8f + 64, true},
        {"more than a millionth apart at 1e8", "number", 1e8f, C::Equal, 1e8f + 200, false},
        {"a millionth apart at -1e30 is equal", "number", -1e30f, C::Equal, -1e30f * (1 + 5e-7f), true},
        {"within 8 epsilons of zero", "number", 9e-7f, C::Equal, 0, true},
        {"beyond 8 epsilons of zero", "number", 1e-5f, C::Equal, 0, false},
        {"not a number is never equal", "number", nan, C::Equal, nan, false},
        {"2.5 rounds to 2, 3.4 to 3", "number", 2.5f, C::EqualInteger, 3.4f, false},
        {"3.5 and 4.4 both round to 4", "number", 3.5f, C::EqualInteger, 4.4f, true},
        {"2.5 rounds to 2", "number", 2.5f, C::EqualInteger, 2, true},
        {"-0.5 rounds to 0", "number", -0.5f, C::EqualInteger, 0, true},
        {"large integers", "number", 3e9f, C::EqualInteger, 3e9f, true},
        {"less", "number", 1, C::Less, 2, true},
        {"not less than itself", "number", 2, C::Less, 2, false},
        {"less or equal", "number", 2, C::LessOrEqual, 2, true},
        {"greater", "number", 3, C::Greater, 2, true},
        {"not greater than itself", "number", 2, C::Greater, 2, false},
        {"greater or equal", "number", 2, C::GreaterOrEqual, 2, true},
        {"a missing variable counts as 0", "missing", 0, C::Equal, 0, true},
        {"a missing variable is less than 1", "missing", 0, C::Less, 1, true},
        {"a text is no number", "words", 0, C::Equal, 0, false},
        {"a text is not less either", "words", 0, C::Less, 100, false},
    };
    // The 3e9 row lies above 2147483647, so rounding through a signed 32-bit integer would
    // overflow. The last two rows show that a text is not counted as 0, since 0 == 0 and 0 < 100
    // would both hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& number = New<ConditionVariableNumber>(c.variable);
        number.comparison = c.comparison;
        number.compareTo.value = c.compareTo;
        EXPECT_EQ(Check(number, c.variable, c.stored), c.expected);
    }
}

// compareTo read from another variable, for the invoker's turn.
TEST_F(VariableConditions, NumberComparesWithAnotherVariable) {
    auto& number = New<ConditionVariableNumber>("number");
    number.comparison = C::GreaterOrEqual;
    number.compareTo.optionIndex = PropertyOption::UseGlobalVariable;
    number.compareTo.global.name = "limit";
    EXPECT_FALSE(Check(number, "number", 2.0f));
    EXPECT_TRUE(Check(number, "number", 3.0f));
    // The limit is read at each check, not kept from the first one: against 3 a stored 2 failed,
    // and against 1 the same 2 passes.
    VariablesManager::SetGlobal("limit", 1.0f);
    EXPECT_TRUE(Check(number, "number", 2.0f));
}

TEST_F(VariableConditions, BoolAndStringTestEquality) {
    struct Case {
        const char* what;
        const char* variable;
        Value stored;
        bool compareTo;
        bool expected;
    } const bools[] = {
        {"true is true", "flag", true, true, true},
        {"false is not true", "flag", false, true, false},
        {"false is false", "flag", false, false, true},
        {"a missing variable is false", "missing", Value(), false, true},
        {"a text is neither", "words", Value(), false, false},
    };
    // The last row compares the text with false, which a missing variable would match, so a wrong
    // type has to fail outright and not be read as the default.
    for (const Case& c : bools) {
        SCOPED_TRACE(c.what);
        auto& flag = New<ConditionVariableBool>(c.variable);
        // If the order were honoured, false against true would hold because false < true, and true
        // against true would not; the table expects the opposite of both.
        flag.comparison = C::Less;  // ignored
        flag.compareTo.value = c.compareTo;
        EXPECT_EQ(Check(flag, c.variable, c.stored), c.expected);
    }
    struct Text {
        const char* what;
        const char* variable;
        Value stored;
        std::optional<std::string> compareTo;  ///< nothing: the property has no constant
        bool expected;
    } const texts[] = {
        {"the same text", "text", "Gate", "Gate", true},
        {"ordinal: case matters", "text", "Gate", "gate", false},
        {"a trailing space matters", "text", "Gate", "Gate ", false},
        {"no text equals empty text", "text", Value(), "", true},
        {"empty text equals no constant", "text", "", std::nullopt, true},
        {"a missing variable equals empty text", "missing", Value(), "", true},
        {"a text is not a missing one", "missing", Value(), "x", false},
        {"a number is no text", "number", 5.0f, "5", false},
    };
    // The last row stores the number 5 and compares it with the text "5": the number is not turned
    // into text first.
    for (const Text& c : texts) {
        SCOPED_TRACE(c.what);
        auto& text = New<ConditionVariableString>(c.variable);
        if (c.compareTo) text.compareTo = StringProperty(*c.compareTo);
        EXPECT_EQ(Check(text, c.variable, c.stored), c.expected);
    }
}

// The rows are chosen by squared distance. For vectors, 1e-6 on three axes gives 3e-12 and passes,
// while 2e-5 on one axis gives 4e-10 and fails. Colours count alpha as a fourth component: alpha
// 1e-6 apart gives about 1e-12 and passes, red 1e-4 apart gives about 1e-8 and fails.
TEST_F(VariableConditions, ColorsAndVectorsAreEqualWithinATinySquaredDistance) {
    struct Colour {
        const char* what;
        const char* variable;
        Value stored;
        Engine::Color compareTo;
        bool expected;
    } const colours[] = {
        {"the same colour", "tint", Engine::Color(0.2f, 0.4f, 0.6f, 1), Engine::Color(0.2f, 0.4f, 0.6f, 1),
         true},
        {"alpha 1e-6 apart", "tint", Engine::Color(1, 0, 0, 1), Engine::Color(1, 0, 0, 1 - 1e-6f), true},
        {"red 1e-4 apart", "tint", Engine::Color(1, 0, 0, 1), Engine::Color(1 - 1e-4f, 0, 0, 1), false},
        {"only alpha differs", "tint", Engine::Color(1, 1, 1, 1), Engine::Color(1, 1, 1, 0), false},
        {"a missing variable is clear", "missing", Value(), Engine::Color::Clear(), true},
        {"a missing variable is not white", "missing", Value(), Engine::Color::White(), false},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.what);
        auto& tint = New<ConditionVariableColor>(c.variable);
        tint.compareTo.value = c.compareTo;
        EXPECT_EQ(Check(tint, c.variable, c.stored), c.expected);
    }
    struct Vector {
        const char* what;
        const char* variable;
        Value stored;
        glm::vec3 compareTo;
        bool expected;
    } const vectors[] = {
        {"the same point", "place", glm::vec3(1, 2, 3), glm::vec3(1, 2, 3), true},
        {"1e-10 apart", "place", glm::vec3(0, 0, 0), glm::vec3(1e-10f, 0, 0), true},
        {"1e-6 apart on every axis", "place", glm::vec3(0, 0, 0), glm::vec3(1e-6f), true},
        {"2e-5 apart", "place", glm::vec3(0, 0, 0), glm::vec3(0, 2e-5f, 0), false},
        {"far apart", "place", glm::vec3(1, 2, 3), glm::vec3(1, 2, 4), false},
        {"a missing variable is zero", "missing", Value(), glm::vec3(0), true},
        {"a 2-vector is no 3-vector", "spot", glm::vec2(0), glm::vec3(0), false},
    };
    for (const Vector& c : vectors) {
        SCOPED_TRACE(c.what);
        auto& place = New<ConditionVariableVector3>(c.variable);
        place.compareTo.value = c.compareTo;
        EXPECT_EQ(Check(place, c.variable, c.stored), c.expected);
        // The same case in the plane, where the stored value has two components.
        if (c.stored.Is(Value::Type::Vector3) || c.stored.IsNull()) {
            auto& spot = New<ConditionVariableVector2>(c.stored.IsNull() ? c.variable : "spot");
            // Z is folded into Y so that a difference along Z still counts in the plane: (1, 2, 3)
            // and (1, 2, 4) become (1, 5) and (1, 6), still 1 apart. The 1e-6 row becomes (1e-6,
            // 2e-6), whose squared length of 5e-12 still passes.
            spot.compareTo.value = glm::vec2(c.compareTo.x, c.compareTo.y + c.compareTo.z);
            const glm::vec3 s = c.stored.AsVector3();
            EXPECT_EQ(Check(spot, spot.variable.global.name,
                            c.stored.IsNull() ? Value() : Value(glm::vec2(s.x, s.y + s.z))),
                      c.expected);
        }
    }
}

TEST_F(VariableConditions, ObjectsAndAssetsAreTheSameOneOrBothNone) {
    Engine::SceneObject* door = Make("Door");
    Engine::SceneObject* gate = Make("Gate");
    Engine::SceneObject* doomed = Make("Doomed");
    struct Case {
        const char* what;
        const char* variable;
        Value stored;
        Engine::SceneObject* compareTo;
        bool expected;
    };
    const Case objects[] = {
        {"the same object", "who", Object(door), door, true},
        {"another object", "who", Object(door), gate, false},
        {"both none", "who", Value(), nullptr, true},
        {"none is not an object", "who", Value(), door, false},
        {"an object is not none", "who", Object(door), nullptr, false},
        {"a missing variable is none", "missing", Value(), nullptr, true},
        {"a text is no object", "words", Value(), nullptr, false},
    };
    for (const Case& c : objects) {
        SCOPED_TRACE(c.what);
        auto& who = New<ConditionVariableSceneObject>(c.variable);
        who.compareTo.sceneObject = c.compareTo;
        EXPECT_EQ(Check(who, c.variable, c.stored), c.expected);
    }
    // A destroyed object counts as none on both sides.
    VariablesManager::SetGlobal("who", Object(doomed));
    auto& who = New<ConditionVariableSceneObject>("who");
    who.compareTo.sceneObject = doomed;
    EXPECT_TRUE(Check(who, "who", Object(doomed)));
    world->Destroy(doomed);
    RunFrames(1);
    // The list is asked directly, because the fixture's Check would write the global again; the
    // variable and compareTo both have to keep the reference they held before the object was
    // destroyed.
    list->conditions = {Engine::Ref<Storyloom::Core::ICondition>(&who)};
    EXPECT_TRUE(list->Check(holder, {}));

    // These pointers keep the assets alive for the whole table, since the stored values are made
    // from raw pointers. The two sprites are built alike, and so are the two textures, so the row
    // expecting them to differ tests identity and not content.
    const auto leaf = std::make_shared<Engine::Sprite>(), stone = std::make_shared<Engine::Sprite>();
    const auto bark = std::make_shared<Engine::Texture2D>(), moss = std::make_shared<Engine::Texture2D>();
    // A null pointer becomes a null value, so the none rows store nothing instead of a sprite
    // value with an empty reference.
    const auto sprite = [](const std::shared_ptr<Engine::Sprite>& s) {
        return s ? Value::Sprite(Engine::Ref<Engine::Object>(s.get())) : Value();
    };
    const auto texture = [](const std::shared_ptr<Engine::Texture2D>& t) {
        return t ? Value::Texture(Engine::Ref<Engine::Object>(t.get())) : Value();
    };
    // One row drives two checks, the sprite pair and the texture pair, which share the expected
    // answer.
    struct Asset {
        const char* what;
        std::shared_ptr<Engine::Sprite> stored, compareTo;
        std::shared_ptr<Engine::Texture2D> storedTexture, compareToTexture;
        bool expected;
    } const assets[] = {
        {"the same asset", leaf, leaf, bark, bark, true},
        {"another asset", leaf, stone, bark, moss, false},
        {"both none", nullptr, nullptr, nullptr, nullptr, true},
        {"none is not an asset", nullptr, leaf, nullptr, bark, false},
        {"an asset is not none", leaf, nullptr, bark, nullptr, false},
    };
    for (const Asset& c : assets) {
        SCOPED_TRACE(c.what);
        auto& icon = New<ConditionVariableSprite>("icon");
        icon.compareTo.value = c.compareTo;
        EXPECT_EQ(Check(icon, "icon", sprite(c.stored)), c.expected);
        auto& skin = New<ConditionVariableTexture2D>("skin");
        skin.compareTo.value = c.compareToTexture;
        EXPECT_EQ(Check(skin, "skin", texture(c.storedTexture)), c.expected);
    }
}

}  // namespace

namespace {

// Conditions are checked every frame: once warm, checking them allocates nothing.
TEST_F(VariableConditions, CheckingAllocatesNothing) {
    // The four conditions are all set up to hold: 4 >= 3, equal points, the same object, and a
    // missing Boolean that counts as false. Even a list that stops at the first failure therefore
    // has to evaluate each of them.
    VariablesManager::SetGlobal("number", 4.0f);
    VariablesManager::SetGlobal("place", glm::vec3(1, 2, 3));
    VariablesManager::SetGlobal("who", Object(holder));
    auto& number = New<ConditionVariableNumber>("number");
    number.comparison = C::GreaterOrEqual;
    number.compareTo.value = 3;
    auto& place = New<ConditionVariableVector3>("place");
    place.compareTo.value = glm::vec3(1, 2, 3);
    auto& who = New<ConditionVariableSceneObject>("who");
    who.compareTo.sceneObject = holder;
    auto& flag = New<ConditionVariableBool>("missing");
    list->conditions = {
        Engine::Ref<Storyloom::Core::ICondition>(&number), Engine::Ref<Storyloom::Core::ICondition>(&place),
        Engine::Ref<Storyloom::Core::ICondition>(&who), Engine::Ref<Storyloom::Core::ICondition>(&flag)};
    // This call does the warming up, so anything built on first use is allocated before the scope
    // starts counting.
    ASSERT_TRUE(list->Check(holder, {}));
    Testing::AllocationScope scope;
    int holds = 0;
    // Answers are only added up inside the loop and compared afterwards, so the counted stretch
    // holds nothing but the checks. A total of 100 shows that every call gave true.
    for (int i = 0; i < 100; ++i) holds += list->Check(holder, {}) ? 1 : 0;
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(holds, 100);
}

}  // namespace
