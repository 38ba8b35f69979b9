#pragma once
// Runs the storyloom program itself, as a user does from a shell, and gives back its exit status
// and what it printed. Relative paths are taken from the source tree (the tests' working folder).

#include <string>
#include <vector>

namespace Testing {

struct ProgramRun {
    int status = -1;  ///< the exit status; 128 + N when killed by signal N
    std::string out;  ///< standard output
    std::string err;  ///< standard error
    std::vector<std::string> OutLines() const;
};

/// Runs `program` with `args`; its standard input is empty.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);

/// Runs the storyloom program built beside the tests.
ProgramRun RunStoryloom(const std::vector<std::string>& args);

/// The text of a file, empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace Testing
