#include "RunFiles.h"

#include <filesystem>

#include "Printable.h"

namespace Runner {

namespace fs = std::filesystem;

Engine::Result<void> CheckSceneFile(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    const std::string name = Printable(path);
    if (!fs::exists(status)) return Engine::Fail(name + ": no such scene file");
    if (fs::is_directory(status)) return Engine::Fail(name + ": a folder, not a scene file");
    if (!fs::is_regular_file(status)) return Engine::Fail(name + ": not a regular file, so not a scene file");
    return Engine::Success();
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // One of them does not exist yet: compare where they would be.
    fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return false;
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
