/*
 * Checks paths from the command line against the file system and returns success or a complete
 * message for the user. CheckSceneFile goes by the kind of path, while CheckOutputFile compares
 * the output with each input through SameFile and stops at the first clash.
 */
#include "RunFiles.h"

#include <filesystem>

#include "Printable.h"
#include "platform/core/TextInput.h"

namespace Runner {

namespace fs = std::filesystem;

Engine::Result<void> CheckSceneFile(const std::string& path) {
    const std::string name = Printable(path);
    switch (Engine::KindOfPath(path)) {
        case Engine::PathKind::Missing:
            return Engine::Fail(name + ": no such scene file");
        case Engine::PathKind::Folder:
            return Engine::Fail(name + ": a folder, not a scene file");
        case Engine::PathKind::NotRegular:
            return Engine::Fail(name + ": not a regular file, so not a scene file");
        case Engine::PathKind::RegularFile:
            break;
    }
    return Engine::Success();
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the files' identity on disk, so a link and its target count as one file. With a
    // missing file it gives no match, and the paths decide.
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // One of them does not exist yet: compare where they would be.
    fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return false;
    // weakly_canonical resolves the part that exists and tidies the rest, so "new/../a.json" and
    // "a.json" compare equal even when neither is there yet.
    fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && ca == cb;
}

}  // namespace

Engine::Result<void> CheckOutputFile(const std::string& option, const std::string& output,
                                     const std::vector<NamedFile>& inputs) {
    if (output.empty() || output == "-") return Engine::Success();
    for (const NamedFile& input : inputs) {
        if (input.path.empty() || input.path == "-" || !SameFile(output, input.path)) continue;
        return Engine::Fail(option + " '" + Printable(output) + "' is " + input.role + "; writing " + option +
                            " there would destroy it (give another file)");
    }
    return Engine::Success();
}

}  // namespace Runner
