// libFuzzer target "scene_file": see Fuzz::EntryByName in FuzzEntries.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Looked up on the first input and reused for the rest.
    static const Fuzz::Entry entry = Fuzz::EntryByName("scene_file");
    std::string problem = entry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "scene_file: %s\n", problem.c_str());
        // libFuzzer ignores a returned message, so aborting is what makes it record the input as a
        // failure.
        std::abort();
    }
    return 0;
}
