/*
 * Builds the stores by hand: globals become assets in the database, while the entries of locals
 * and lists become components on the object that carries the store. Tests call these helpers first
 * and then run a frame, on which the stores register. DesignGlobal relies on Load returning the
 * same database each time, as its additions would otherwise be lost.
 */
#pragma once
// A World with designed global variables (the default variables database of the World) and
// helpers that build local-variable and list objects as the editor would.

#include <initializer_list>
#include <memory>

#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/ListVariables.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"
#include "storyloom/variables/VariablesManager.h"
#include "support/world/TestWorld.h"

namespace Testing {

using Storyloom::Variables::Variable;
using DT = Storyloom::Variables::Variable::DataType;

class VariablesWorld : public TestWorld {
protected:
    /// Adds a designed global (before the store is first used).
    void DesignGlobal(Variable v) {
        auto db = Storyloom::Variables::DatabaseVariables::Load();
        // A database without a variables container gets one on the first call; later calls add to
        // it.
        if (!db->variables) db->variables = std::make_shared<Storyloom::Variables::GlobalVariables>();
        auto asset = std::make_shared<Storyloom::Variables::SOVariable>();
        asset->variable = std::move(v);
        db->variables->references.push_back(asset);
    }
    template <class Store = Storyloom::Variables::LocalVariables>
    Store* AddStore(Engine::SceneObject* o, std::initializer_list<Variable> entries, const std::string& gid = "") {
        auto* store = o->AddComponent<Store>();
        if (!gid.empty()) store->gid = gid;
        for (const Variable& v : entries) {
            auto* entry = o->AddComponent<Storyloom::Variables::MBVariable>();
            // The entry is a copy of the design; the store refers to its component, in the order
            // given, which is also the order of a list.
            entry->variable = v;
            store->references.push_back(Engine::Ref<Storyloom::Variables::MBVariable>(entry));
        }
        return store;
    }
    Storyloom::Variables::ListVariables* AddList(Engine::SceneObject* o, DT type, std::initializer_list<Variable> entries,
                                                 const std::string& gid = "") {
        auto* list = AddStore<Storyloom::Variables::ListVariables>(o, entries, gid);
        // The type is set after the entries are added, and they are not checked against it here.
        list->type = type;
        return list;
    }
};

inline Variable Num(const std::string& name, float v) { return Variable(name, DT::Number, v); }
inline Variable Str(const std::string& name, const std::string& v) { return Variable(name, DT::String, v); }

}  // namespace Testing
