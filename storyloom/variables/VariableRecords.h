#pragma once
/// The saved form of the variable stores (`DatabaseVariables::Container`) as JSON text: one object
/// {"variables": [...]} whose elements carry every field of `Variable` in declaration order;
/// colours as {r, g, b, a}, vectors as {x, y[, z]}, data types as integers, texture and sprite
/// references as the asset's resource path (null for none), and the scene-object holder as 0 (a
/// scene object is never restored). Written by the one record writer (RecordJson::Writer), so
/// non-finite numbers are "Infinity", "-Infinity", "NaN" and invalid UTF-8 is replaced.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables::Records {

/// The JSON text of a container holding `variables`, in order.
std::string Write(const std::vector<const Variable*>& variables);

/// A variable read back from a record.
struct Loaded {
    Variable variable;
    /// False when the live holder's reference cannot be trusted (a run's instance number from
    /// older records); such a value is not applied.
    bool referenceValid = true;
};

/// Reads a container. False when the text is not a JSON object, or "variables" is there and is
/// not an array; elements that are not objects are skipped, members of the wrong kind keep their
/// defaults, unknown members are ignored: with `record` (the saveable's unique name) given, a
/// readable record that has any is said so in one warning naming them. A text in the writer's
/// own form is read by ReadWrittenForm, any other by the general parser.
bool Read(const std::string& text, std::vector<Loaded>& out, const std::string& record = "");

/// Builds a store's `variables` and their name `index` from its designed variables in order
/// (nulls skipped; of equal names the first wins). A store built before from the same names in the
/// same order (the reset every load begins with) takes the designed values back in place and keeps
/// its index.
void Build(std::vector<Variable>& variables, std::unordered_map<std::string, size_t>& index,
           const std::vector<const Variable*>& designs);

/// The variable of `name` in a store's `variables` (names unique; `index` maps each to its
/// place), or null. A record lists a store's saved variables in store order, so the one after the
/// last found (`cursor`, updated) is tried before the index.
Variable* Find(std::vector<Variable>& variables, const std::unordered_map<std::string, size_t>& index,
               const std::string& name, size_t& cursor);

/// Reads a container in exactly the form Write gives it (what stored saves hold) without the
/// general parser. False, with `out` empty and nothing looked up or logged, for any other text:
/// Read then reads that with the general reader, which also judges text that is not JSON.
bool ReadWrittenForm(std::string_view text, std::vector<Loaded>& out);

/// Applies a loaded variable to the designed one of the same name, as a load does: only when
/// the designed variable is saved and can be saved, the types are equal and the reference is
/// valid. The designed variable keeps its `save` and `tags`; only the live holder's value is
/// copied. False when nothing was applied (also when both values are null).
bool Apply(const Loaded& loaded, Variable& designed);

}  // namespace Storyloom::Variables::Records
