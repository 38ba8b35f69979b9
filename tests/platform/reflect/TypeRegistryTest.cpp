// The type registry as its users see it: lookups, inheritance, field lists with defaults, and
// by-name messages to an object's components.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include "platform/reflect/Messages.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;

// The order of the enumerators matters less than their registered names: a field of this type is
// written in files by name, so the default `Mood::Angry` of a Chest appears as "Angry" in quotes.
enum class Mood { Calm, Angry };

// Registered without a base class, which makes its kind Record where the components here are
// Component. As a field of Chest it is written as one nested JSON object holding its own defaults.
struct Stats {
    int level = 1;
    std::vector<float> weights{0.5f};
};

class Openable : public Component {
public:
    // Adds 1 where the override in Chest adds 10, so the value of `opened` tells which body a
    // message ran and how often.
    virtual void Open() { ++opened; }
    bool isOpen = false;
    int opened = 0;
};

class Chest : public Openable {
public:
    void Open() override { opened += 10; }
    // `heard` is not registered as a field, so it can hold what the message brought without
    // showing up in the field list of Chest.
    void Shout(const Value& v) { heard = v.AsString(); }
    float weight = 2.5f;
    Mood mood = Mood::Angry;
    glm::quat facing = glm::quat(1, 0, 0, 0);
    Stats stats;
    Ref<Openable> partner;
    std::string heard;
};

// Deliberately has no registrar: looking it up by class gives null, and on an object it stands for
// a component that messages must pass over.
class Bystander : public Component {};

// Destroys its own object while a message is still being delivered, so the components behind it
// are gone before their turn comes.
class SelfDestroyer : public Component {
public:
    void Open() { GetWorld().DestroyImmediate(GetSceneObject()); }
};

const EnumRegistrar<Mood> kMood("Test.Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
const TypeRegistrar<Stats> kStats("Test.Stats", [](auto& t) {
    t.Field("level", &Stats::level);
    t.Field("weights", &Stats::weights);
});
// `opened` is left out here, which is why the field list expected of Chest starts with `isOpen`
// alone.
const TypeRegistrar<Openable, Component> kOpenable("Test.Openable", [](auto& t) {
    t.Field("isOpen", &Openable::isOpen);
    t.Message("Open", &Openable::Open);
});
// Neither `isOpen` nor "Open" is repeated here; both come from the base named in the registrar.
// The order of the Field calls is the order in which the list is expected.
const TypeRegistrar<Chest, Openable> kChest("Test.Chest", [](auto& t) {
    t.Field("weight", &Chest::weight);
    t.Field("mood", &Chest::mood);
    t.Field("facing", &Chest::facing);
    t.Field("stats", &Chest::stats);
    t.Field("partner", &Chest::partner);
    t.Message("Shout", &Chest::Shout);
});
const TypeRegistrar<SelfDestroyer, Component> kSelfDestroyer("Test.SelfDestroyer", [](auto& t) {
    t.Message("Open", &SelfDestroyer::Open);
});

TEST(TypeRegistry, FindsTypesByNameAndByClassAndKnowsTheirLineage) {
    // The streamed `front()` is evaluated only when the expectation fails, that is, when the list
    // has at least one entry.
    EXPECT_TRUE(TypeRegistry::LinkProblems().empty()) << TypeRegistry::LinkProblems().front();
    const TypeInfo* chest = TypeRegistry::Find("Test.Chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest, TypeRegistry::Find<Chest>());
    EXPECT_EQ(chest->Kind(), TypeKind::Component);
    EXPECT_EQ(TypeRegistry::Find<Stats>()->Kind(), TypeKind::Record);
    EXPECT_EQ(chest->Base(), TypeRegistry::Find("Test.Openable"));
    EXPECT_TRUE(TypeRegistry::IsA("Test.Chest", "Engine.Component"));
    EXPECT_TRUE(TypeRegistry::IsA("Test.Chest", "Test.Openable"));
    // IsA runs from the derived type to its base and not back; with an unknown name it answers
    // false.
    EXPECT_FALSE(TypeRegistry::IsA("Test.Openable", "Test.Chest"));
    EXPECT_FALSE(TypeRegistry::IsA("Test.Chest", "No.Such.Type"));
    EXPECT_EQ(TypeRegistry::Find("No.Such.Type"), nullptr);
    EXPECT_EQ(TypeRegistry::Find<Bystander>(), nullptr);

    auto all = TypeRegistry::AllTypes();
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); }));
}

TEST(TypeRegistry, ListsInheritedFieldsFirstWithTheirDefaultsAsFilesWriteThem) {
    const TypeInfo& chest = *TypeRegistry::Find<Chest>();
    std::vector<std::string> names, types;
    for (size_t i = 0; i < chest.FieldCount(); ++i) {
        names.push_back(chest.FieldAt(i).name);
        types.push_back(TypeRegistry::TypeNameOf(*chest.FieldAt(i).type));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"isOpen", "weight", "mood", "facing", "stats", "partner"}));
    EXPECT_EQ(types, (std::vector<std::string>{"bool", "float", "Test.Mood", "quat", "Test.Stats",
                                               "Ref<Test.Openable>"}));
    // One entry per field, in the order of the names above. The identity rotation is written as
    // three numbers, not as the four of a quaternion, and a reference that is not set as null.
    EXPECT_EQ(TypeRegistry::DefaultValues(chest),
              (std::vector<std::string>{"false", "2.5", "\"Angry\"", "[0,0,0]",
                                        R"({"level":1,"weights":[0.5]})", "null"}));

    // Field access through the flattened list reaches the base class's member too.
    Chest instance;
    *static_cast<bool*>(chest.FieldAddress(chest.FindField("isOpen"), &instance)) = true;
    EXPECT_TRUE(instance.isOpen);
    // An unknown name gives -1, so a result must be checked before it is used as an index.
    EXPECT_EQ(chest.FindField("nope"), -1);
}

class MessagesTest : public Testing::TestWorld {};

TEST_F(MessagesTest, ReachesEveryComponentThatAnswersAndNothingElse) {
    SceneObject* o = Make("Box");
    auto* plain = o->AddComponent<Openable>();
    auto* chest = o->AddComponent<Chest>();
    o->AddComponent<Bystander>();

    // The result counts the components that answered: the Openable and the Chest, but not the
    // Bystander.
    EXPECT_EQ(SendMessage(*o, "Open"), 2);
    EXPECT_EQ(plain->opened, 1);
    EXPECT_EQ(chest->opened, 10);  // the registered base method dispatches virtually

    EXPECT_EQ(SendMessage(*o, "Shout", Value("hey")), 1);
    EXPECT_EQ(chest->heard, "hey");

    // By default an unanswered message only returns 0. The log must be found empty before the next
    // call, which asks for the warning.
    EXPECT_EQ(SendMessage(*o, "Nope"), 0);
    EXPECT_TRUE(log.Warnings().empty());
    SendMessage(*o, "Nope", {}, MessageOptions::RequireReceiver);
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(log.Warnings()[0], "SendMessage: no component answers the message 'Nope'");
}

// Animation events and designer callbacks send messages every frame: a message to an object of a
// few components allocates nothing.
TEST_F(MessagesTest, AMessageToAFewComponentsAllocatesNothing) {
    SceneObject* o = Make("Box");
    auto* chest = o->AddComponent<Chest>();
    o->AddComponent<Openable>();
    o->AddComponent<Bystander>();
    const Value argument("hey");
    // One send before counting starts keeps whatever is allocated on first use out of the
    // measurement; the argument is built beforehand for the same reason.
    SendMessage(*o, "Shout", argument);
    Testing::AllocationScope scope;
    for (int i = 0; i < 100; ++i) SendMessage(*o, "Shout", argument);
    // The count spans the receiver's work too, so storing the text in `heard` must not allocate
    // either.
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(chest->heard, "hey");
}

TEST_F(MessagesTest, SurvivesAReceiverThatDestroysItsObject) {
    SceneObject* parent = Make("Parent");
    SceneObject* child = Make("Child", &parent->GetTransform());
    auto* first = parent->AddComponent<Openable>();
    child->AddComponent<SelfDestroyer>();
    // Has to be added after the SelfDestroyer. The broadcast then counts 2, the parent's Openable
    // and the SelfDestroyer; a call to this one would make it 3.
    auto* after = child->AddComponent<Openable>();
    EXPECT_EQ(BroadcastMessage(*parent, "Open"), 2);
    EXPECT_EQ(first->opened, 1);
    (void)after;  // destroyed with its object before its turn: it must not be called
    RunFrames(1);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
}

}  // namespace
