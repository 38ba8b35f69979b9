// The layer rules, checked against the code: every folder of platform/ and storyloom/ that has a
// README.md says on its "May include:" line which folders and libraries its files may include,
// and no file of the folder includes anything else. A folder may always include itself, the
// standard library and glm (the engine's vectors and quaternions, which core's own types are made
// of); a folder without a README of its own belongs to the nearest one above it.
//
//   May include: platform/core, platform/scene, glm; nlohmann-json in .cpp files only.
//   May include: platform/, storyloom/core. nlohmann-json only in .cpp files and `internal/`.
//
// Entries are separated by commas, semicolons or full stops; a folder entry allows it and every
// folder below it (`platform/` allows all of platform); a library entry may be restricted to .cpp
// files (and to `internal/` folders when it says so); its forward-declaration header, where it has
// one (nlohmann/json_fwd.hpp), is light and fine in any header.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A library, and how its headers are recognised in an include line.
struct Library {
    const char* name;  ///< as written on a README's "May include:" line
    bool (*matches)(const std::string& include);
    const char* forwardHeader = nullptr;  ///< allowed in headers even where the rest is not
};

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

const Library kLibraries[] = {
    {"Bullet",
     [](const std::string& i) {
         return StartsWith(i, "bt") || StartsWith(i, "Bullet") || StartsWith(i, "LinearMath/");
     }},
    {"SQLite", [](const std::string& i) { return StartsWith(i, "sqlite3"); }},
    {"nlohmann-json", [](const std::string& i) { return StartsWith(i, "nlohmann/"); },
     "nlohmann/json_fwd.hpp"},
    {"Recast", [](const std::string& i) { return StartsWith(i, "recastnavigation/"); }},
    {"CLI11", [](const std::string& i) { return StartsWith(i, "CLI/"); }},
};

struct LibraryRule {
    bool cppOnly = false;      ///< headers may not include it
    bool internalToo = false;  ///< ... except headers under an internal/ folder
};

struct FolderRules {
    std::string folder;                ///< "platform/physics"
    std::vector<std::string> folders;  ///< allowed prefixes, each ending in '/'
    std::map<std::string, LibraryRule> libraries;
};

std::string Trim(std::string s) {
    const char* space = " \t`*";
    s.erase(0, s.find_first_not_of(space));
    s.erase(s.find_last_not_of(space) + 1);
    return s;
}

// Reads the "May include:" line of a README; problems name the README and the entry at fault.
bool ParseRules(const fs::path& root, const std::string& folder, FolderRules& rules,
                std::vector<std::string>& problems) {
    const std::string readme = folder + "/README.md";
    std::ifstream in(root / readme);
    std::string line, found;
    while (std::getline(in, line))
        if (StartsWith(line, "May include:")) found = line.substr(12);
    if (found.empty()) {
        problems.push_back(readme + ": no \"May include:\" line");
        return false;
    }
    rules.folder = folder;
    rules.folders.push_back(folder + "/");
    // Split at , ; and at a full stop followed by a space or the end (paths contain no ". ").
    std::vector<std::string> entries;
    std::string current;
    for (size_t i = 0; i < found.size(); ++i) {
        const char c = found[i];
        const bool stop = c == '.' && (i + 1 == found.size() || found[i + 1] == ' ');
        if (c == ',' || c == ';' || stop) {
            entries.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    entries.push_back(current);
    for (std::string entry : entries) {
        entry = Trim(entry);
        if (entry.empty() || entry == "the standard library" || entry == "the standard library only")
            continue;
        if (StartsWith(entry, "platform/") || StartsWith(entry, "storyloom/")) {
            entry = Trim(entry.substr(0, entry.find(' ')));  // a note may follow: "platform/x (why)"
            if (entry.back() != '/') entry += '/';
            rules.folders.push_back(entry);
            continue;
        }
        bool known = false;
        for (const Library& library : kLibraries) {
            if (!StartsWith(entry, library.name)) continue;
            const std::string rest = entry.substr(std::string(library.name).size());
            LibraryRule rule;
            rule.cppOnly = rest.find(".cpp files") != std::string::npos;
            rule.internalToo = rest.find("internal/") != std::string::npos;
            rules.libraries[library.name] = rule;
            known = true;
        }
        if (!known)
            problems.push_back(readme + ": \"May include:\" names \"" + entry +
                               "\", which is no folder or library");
    }
    return true;
}

struct Include {
    std::string path;
    bool quoted;  ///< "..." (our own headers) rather than <...>
    int line;
};

std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, include)) out.push_back({m[2].str(), m[1].str() == "\"", number});
    }
    return out;
}

// Checks one file of `rules.folder` (path relative to the root, with '/').
void CheckFile(const fs::path& root, const std::string& file, const FolderRules& rules,
               std::vector<std::string>& problems) {
    const bool header = !file.ends_with(".cpp");
    const bool inInternal = file.find("/internal/") != std::string::npos;
    for (const Include& inc : IncludesOf(root / file)) {
        const std::string where = file + ":" + std::to_string(inc.line) + ": includes " + inc.path + ", ";
        if (StartsWith(inc.path, "platform/") || StartsWith(inc.path, "storyloom/") ||
            StartsWith(inc.path, "apps/")) {
            const bool allowed =
                std::any_of(rules.folders.begin(), rules.folders.end(),
                            [&](const std::string& prefix) { return StartsWith(inc.path, prefix); });
            if (!allowed) problems.push_back(where + "which " + rules.folder + "/README.md does not allow");
            continue;
        }
        for (const Library& library : kLibraries) {
            if (!library.matches(inc.path)) continue;
            auto rule = rules.libraries.find(library.name);
            if (rule == rules.libraries.end()) {
                problems.push_back(where + "but " + rules.folder + "/README.md does not allow " +
                                   library.name);
            } else if (header && rule->second.cppOnly && !(inInternal && rule->second.internalToo) &&
                       !(library.forwardHeader && inc.path == library.forwardHeader)) {
                problems.push_back(where + "but " + rules.folder + "/README.md allows " + library.name +
                                   " in .cpp files only");
            }
        }
    }
}

// Every problem of the tree under `root`: folders of platform/ and storyloom/ with a README.
std::vector<std::string> CheckLayers(const fs::path& root) {
    std::vector<std::string> problems;
    std::vector<std::string> folders;
    for (const char* top : {"platform", "storyloom"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && entry.path().filename() == "README.md")
                folders.push_back(fs::relative(entry.path().parent_path(), root).generic_string());
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        FolderRules rules;
        if (!ParseRules(root, folder, rules, problems)) continue;
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            // A file belongs to the nearest folder above it that has a README.
            const std::string dir = fs::path(file).parent_path().generic_string();
            std::string owner = dir;
            while (owner != folder && !fs::exists(root / owner / "README.md"))
                owner = fs::path(owner).parent_path().generic_string();
            if (owner == folder) files.push_back(file);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) CheckFile(root, file, rules, problems);
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << l << "\n";
    return out.str();
}

TEST(LayerRules, EveryFolderIncludesOnlyWhatItsReadmeAllows) {
    const std::vector<std::string> problems = CheckLayers(STORYLOOM_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A small tree with one fault of each kind the check knows.
TEST(LayerRules, ReportsEachIncludeTheReadmeDoesNotAllow) {
    Testing::TempDir tree;
    const fs::path root = tree.Path();
    Write(root / "platform/core/README.md", "# core\n\nMay include: the standard library only.\n");
    Write(root / "platform/core/Value.h", "#include <glm/vec3.hpp>\n#include <vector>\n");
    Write(root / "platform/reflect/README.md",
          "# reflect\n\nMay include: platform/core; nlohmann-json in .cpp files only.\n");
    Write(root / "platform/reflect/Json.h",
          "#include <nlohmann/json_fwd.hpp>\n#include <nlohmann/json.hpp>\n");
    Write(root / "platform/physics/README.md",
          "# physics\n\nMay include: `platform/core`, Bullet in .cpp files and `internal/` only.\n");
    Write(root / "platform/physics/Body.h",
          "#pragma once\n#include \"platform/core/Value.h\"\n#include \"platform/reflect/TypeRegistry.h\"\n");
    Write(root / "platform/physics/Body.cpp", "#include <btBulletDynamicsCommon.h>\n#include <sqlite3.h>\n");
    Write(root / "platform/physics/internal/Impl.h", "#include <btBulletDynamicsCommon.h>\n");
    Write(root / "platform/physics/Shape.h", "#include <btBulletDynamicsCommon.h>\n");
    Write(root / "platform/text/README.md", "# text\n\nMay include: platform/core, Boost.\n");
    Write(root / "platform/world/README.md", "# world\n\nDepends on everything.\n");
    Write(root / "storyloom/core/README.md", "# core\n\nMay include: platform/, storyloom/variables.\n");
    Write(root / "storyloom/core/actions/Wait.cpp",
          "#include \"platform/world/World.h\"\n#include \"storyloom/variables/Variable.h\"\n"
          "#include \"storyloom/persistence/Save.h\"\n");

    const std::vector<std::string> expected = {
        "platform/physics/Body.cpp:2: includes sqlite3.h, but platform/physics/README.md does not allow "
        "SQLite",
        "platform/physics/Body.h:3: includes platform/reflect/TypeRegistry.h, which "
        "platform/physics/README.md does "
        "not allow",
        "platform/physics/Shape.h:1: includes btBulletDynamicsCommon.h, but platform/physics/README.md "
        "allows Bullet "
        "in .cpp files only",
        "platform/reflect/Json.h:2: includes nlohmann/json.hpp, but platform/reflect/README.md allows "
        "nlohmann-json "
        "in .cpp files only",
        "platform/text/README.md: \"May include:\" names \"Boost\", which is no folder or library",
        "platform/world/README.md: no \"May include:\" line",
        "storyloom/core/actions/Wait.cpp:3: includes storyloom/persistence/Save.h, which "
        "storyloom/core/README.md "
        "does not allow",
    };
    EXPECT_EQ(CheckLayers(root), expected);
}

}  // namespace
