/*
 * Holds an ordered list of variables of one type, together with a cursor, iterator, that relative
 * positions start from. The elements are built from the designed references on first use, which is
 * why even Count may change the object, and Start builds them again. Get and the iterator methods
 * move the cursor; Push and Remove leave its number alone and raise an event after each change.
 * Loading replaces the content through the same Remove and Push, so listeners hear of it like any
 * other change.
 */
#include "storyloom/variables/ListVariables.h"

#include <algorithm>
#include <random>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/VariableRecords.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

namespace {

// Element names and random positions draw from the same generator, so each Push, even a refused
// one, uses up four draws and shifts later random picks. Without a world the fixed seed gives the
// same sequence in each run of the program.
std::mt19937& Rng() {
    static std::mt19937 fallback(0u);
    Engine::World* world = Engine::World::Current();
    return world ? world->Random() : fallback;
}

// A new random 128-bit identifier, 32 lower-case hexadecimal digits without separators.
std::string NewElementName() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (int i = 0; i < 4; ++i) {
        uint32_t word = Rng()();
        // Takes the highest four bits first and keeps leading zeros, so each word gives exactly
        // eight digits: 0x0A2B3C4D becomes "0a2b3c4d".
        for (int d = 7; d >= 0; --d) out.push_back(kHex[(word >> (d * 4)) & 0xFu]);
    }
    return out;
}

}  // namespace

std::string ListVariables::GetUniqueName() const {
    return "variables:list:" + gid;
}

void ListVariables::Start() {
    // The rebuild must come before anything is loaded: a forced RequireInit clears the elements
    // and would throw loaded ones away.
    Initialize(true);
    if (save) RegisterSave();
}

// Copies the referenced variables, so later changes to the list do not reach the references. Null
// references are skipped and the rest close up: A, null, C gives elements 0 and 1. No add events
// are raised here.
void ListVariables::RequireInit(bool force) {
    if (initalized && !force) return;
    initalized = true;
    variables.clear();
    for (const auto& ref : references)
        if (const MBVariable* entry = ref.Get()) variables.push_back(entry->variable);
}

int ListVariables::Count() {
    Initialize(false);
    return static_cast<int>(variables.size());
}

int ListVariables::RandomIndex(int count) {
    // The distribution needs a range that is not reversed, and a count of 0 would ask for 0 to -1.
    // The 0 returned instead is a valid place to insert into an empty list, while Remove refuses
    // it.
    if (count <= 0) return 0;
    return std::uniform_int_distribution<int>(0, count - 1)(Rng());
}

Variable* ListVariables::Get(int index) {
    const int count = Count();
    SL_CHECK_V(index >= 0 && index < count, nullptr,
               "List Variables: no element at index " + std::to_string(index) + " (the list has " +
                   std::to_string(count) + ")",
               this);
    // Only a successful read moves the cursor. The returned pointer leads into the list's own
    // storage, so it must not be kept across a Push or Remove.
    iterator = index;
    return &variables[static_cast<size_t>(index)];
}

Variable* ListVariables::Get(Position position, int index) {
    const int count = Count();
    switch (position) {
        case Position::Index:
            return Get(index);
        case Position::First:
            return Get(0);
        case Position::Last:
            return Get(count - 1);
        case Position::Previous:
            // The iterator methods do nothing on an empty list, so -1 is passed to get the usual
            // warning and null.
            if (count == 0) return Get(-1);
            PrevIterator();
            return Get(iterator);
        case Position::Current:
            return Get(iterator);
        case Position::Next:
            if (count == 0) return Get(-1);
            NextIterator();
            return Get(iterator);
        case Position::Random:
            return Get(count == 0 ? -1 : RandomIndex(count));
    }
    return Get(-1);
}

bool ListVariables::Push(const Engine::Value& value, int index) {
    const int count = Count();
    Variable element(NewElementName(), type, Engine::Value(), save);
    // The value is tried on the new element before the list is touched, so a refused one changes
    // nothing and raises no event.
    SL_CHECK_V(element.Update(value), false,
               std::string("List Variables: a ") + Engine::ToString(value.GetType()) +
                   " value does not fit a list of " + DataTypeName(type) + " (nothing added)",
               this);
    // The upper bound is count, not count - 1, because inserting at the end is allowed: with three
    // elements, 9 becomes 3 and -2 becomes 0.
    index = std::clamp(index, 0, count);
    // Read before the element is moved into the list, since a moved-from element can no longer be
    // relied on for the event.
    Engine::Value stored = element.Get();
    variables.insert(variables.begin() + index, std::move(element));
    // The cursor is not shifted: if it was 1 and the insertion is at 0, it now names the element
    // that used to be at 0.
    VariablesManager::events().OnListAdd(GetSceneObject(), index, stored);
    return true;
}

// Relative positions do not wrap as they do in Get; the other Push clamps them. With the cursor at
// 1, Previous inserts at 0, Current at 1 (before the current element) and Next at 2 (after it).
// Random does not append to a list that has elements, since it picks from 0 to count - 1.
bool ListVariables::Push(const Engine::Value& value, Position position, int index) {
    const int count = Count();
    int at = index;
    switch (position) {
        case Position::Index:
            at = index;
            break;
        case Position::First:
            at = 0;
            break;
        case Position::Last:
            at = count;
            break;
        case Position::Previous:
            at = iterator - 1;
            break;
        case Position::Current:
            at = iterator;
            break;
        case Position::Next:
            at = iterator + 1;
            break;
        case Position::Random:
            at = RandomIndex(count);
            break;
    }
    return Push(value, at);
}

bool ListVariables::Remove(int index) {
    const int count = Count();
    SL_CHECK_V(index >= 0 && index < count, false,
               "List Variables: cannot remove index " + std::to_string(index) + " (the list has " +
                   std::to_string(count) + ")",
               this);
    // Copied before the erase so that the event can still report the value.
    Engine::Value previous = variables[static_cast<size_t>(index)].Get();
    variables.erase(variables.begin() + index);
    VariablesManager::events().OnListRemove(GetSceneObject(), index, previous);
    return true;
}

// Does not wrap or clamp: with the cursor at 0, Previous gives -1, and Remove refuses it with a
// warning.
int ListVariables::ResolveRemoveIndex(Position position, int index) {
    const int count = Count();
    switch (position) {
        case Position::Index:
            return index;
        case Position::First:
            return 0;
        case Position::Last:
            return count - 1;
        case Position::Previous:
            return iterator - 1;
        case Position::Current:
            return iterator;
        case Position::Next:
            return iterator + 1;
        case Position::Random:
            return RandomIndex(count);
    }
    return -1;
}

bool ListVariables::Remove(Position position, int index) {
    return Remove(ResolveRemoveIndex(position, index));
}

void ListVariables::SetInterator(int value) {
    const int count = Count();
    // -1 stands for no position in an empty list.
    iterator = count == 0 ? -1 : std::clamp(value, 0, count - 1);
}

void ListVariables::NextIterator() {
    const int count = Count();
    if (count == 0) return;
    // A cursor outside the list also restarts at the front: with three elements, 2, 7 and -1 all
    // lead to 0.
    iterator = (iterator < 0 || iterator + 1 >= count) ? 0 : iterator + 1;
}

void ListVariables::PrevIterator() {
    const int count = Count();
    if (count == 0) return;
    // The mirror case: with three elements, 0, -1 and 7 all lead to 2, the last.
    iterator = (iterator <= 0 || iterator >= count) ? count - 1 : iterator - 1;
}

// A list that is not saved still gives a record, one without elements. The pointers are valid
// because the list does not change before Write has used them.
Core::SaveRecord ListVariables::GetSaveData() {
    Initialize(false);
    std::vector<const Variable*> saved;
    if (save)
        for (const Variable& v : variables)
            if (v.CanSave()) saved.push_back(&v);
    return Core::SaveRecord::FromJson(Records::Write(saved));
}

// Reads all the data before removing anything, so unreadable data returns false with the list
// intact.
bool ListVariables::OnLoad(const Core::SaveRecord& data) {
    Initialize(false);
    std::vector<Records::Loaded> loaded;
    if (!data.HasJson() || !Records::Read(data.Json(), loaded, GetUniqueName())) return false;
    // A list that is not saved, or whose elements cannot be, keeps its designed content.
    if (!save || !VariableBase::CanSaveType(static_cast<int>(type))) return true;
    while (!variables.empty()) Remove(0);
    // Advances only when Push accepts the value, so a refused one leaves no gap. The elements get
    // new names from Push; the saved ones are not taken over.
    int at = 0;
    for (const Records::Loaded& l : loaded) {
        Engine::Value value = l.referenceValid ? l.variable.Get() : Engine::Value();
        if (Push(value, at)) ++at;
    }
    return true;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using Pos = ListVariables::Position;
const EnumRegistrar<Pos> kPosition("Storyloom.Variables.ListVariables.Position", {{"Index", Pos::Index},
                                                                                  {"First", Pos::First},
                                                                                  {"Last", Pos::Last},
                                                                                  {"Previous", Pos::Previous},
                                                                                  {"Current", Pos::Current},
                                                                                  {"Next", Pos::Next},
                                                                                  {"Random", Pos::Random}});
const TypeRegistrar<ListVariables, LocalVariables> kListVariables("Storyloom.Variables.ListVariables",
                                                                  [](auto& t) {
                                                                      t.Field("save", &ListVariables::save);
                                                                      t.Field("type", &ListVariables::type);
                                                                      t.Field("iterator",
                                                                              &ListVariables::iterator);
                                                                  });

}  // namespace
}  // namespace Storyloom::Variables
