// Replays every saved fuzz input through the fuzz targets' entry points: the seed corpus
// (fuzz/corpus/TARGET) and each input that once crashed, hung or broke a loader's promise
// (fuzz/regressions/TARGET). Each must now load without a crash, a sanitizer report or a problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FuzzInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzInputs, EverySeedAndRegressionLoadsCleanly) {
    const std::string target = GetParam();
    Fuzz::Entry entry = Fuzz::EntryByName(target);
    ASSERT_NE(entry, nullptr);
    const fs::path root = fs::path(STORYLOOM_SOURCE_DIR) / "fuzz";
    std::vector<fs::path> seeds = Inputs(root / "corpus" / target);
    EXPECT_FALSE(seeds.empty()) << "no seed corpus in fuzz/corpus/" << target;
    std::vector<fs::path> all = seeds;
    for (auto& f : Inputs(root / "regressions" / target)) all.push_back(f);
    for (const fs::path& file : all) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(entry(Read(file)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::Values("scene_file", "save_records", "input_file", "format"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
