// The storyloom runner. For now it runs a built-in demo world; scene files come with the loader.
#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"storyloom: runs Storyloom scenes headless and reports what happened"};
    CLI11_PARSE(app, argc, argv);
    std::puts("storyloom");
    return 0;
}
