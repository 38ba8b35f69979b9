#pragma once
/// Entry points shared by the libFuzzer targets (fuzz/Fuzz*.cpp) and the regression test
/// (tests/fuzz/): each feeds one input through a loader the way the game would, in a fresh World.
///
/// An entry returns an empty string when the input was handled as the loader promises, otherwise
/// what went wrong (a loader's own invariant broken). Crashes, hangs, leaks and sanitizer reports
/// are caught by the fuzzer's runtime or the test itself.

#include <string>
#include <string_view>

namespace Fuzz {

/// A scene file: `Engine::SceneLoader::LoadText` into a fresh World's scene (with a few
/// registered test types and a resources folder holding one asset), then one frame.
std::string SceneFile(std::string_view text);

/// A save record: the text goes to every saveable's `OnLoad` (global, local and list variables,
/// remembered transforms and active states, the scenes record) and to the manager's own readers
/// (profile index, key list); then it is stored under every key of profile 1 and the profile is
/// loaded and saved through the save manager. A record a saveable writes after a successful
/// load must load back.
std::string SaveRecords(std::string_view text);

/// An input file in text form: `Engine::ScriptedInputSource::Parse`, then polled for a few
/// frames through a World's input.
std::string InputFile(std::string_view text);

/// Composite format strings and number patterns. The first byte picks the culture; the rest is
/// used as a composite format (with arguments of every kind), and as a number, integer and date
/// format string, and parsed as a number.
std::string Format(std::string_view data);

/// The entry of a target by its name ("scene_file", "save_records", "input_file", "format"), or null.
using Entry = std::string (*)(std::string_view);
Entry EntryByName(std::string_view target);

}  // namespace Fuzz
