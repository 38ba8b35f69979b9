/*
 * Registers the shared formula asset with the type registry during static initialization, exposing
 * the formula it holds as its one field.
 */
#include "storyloom/stats/FormulaAsset.h"

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Stats {
namespace {
const Engine::TypeRegistrar<FormulaAsset, Engine::Asset> kFormulaAsset(
    "Storyloom.Stats.FormulaAsset", [](auto& t) {
        t.Summary("A formula that stats, actions and conditions share.");
        t.Field("formula", &FormulaAsset::formula);
    });
}  // namespace
}  // namespace Storyloom::Stats
