/*
 * Runs a program as a child process with its output sent to files in a temporary folder, waits for
 * it to end, then reads both files back into a ProgramRun. With files instead of pipes, a child
 * that prints a lot cannot block on a full pipe while the parent waits.
 */
#include "RunnerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/TempDir.h"

extern char** environ;

namespace Testing {

// The newline at the end adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives
// three lines.
std::vector<std::string> ProgramRun::OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    const std::string outFile = dir.File("out"), errFile = dir.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers borrow from `program` and `args`, which outlive the spawn; the null ends the
    // list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    // When the start fails, the status stays at -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Exit code 3 gives 3; signal 9 gives 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
}

ProgramRun RunStoryloom(const std::vector<std::string>& args) {
    return RunProgram(STORYLOOM_RUNNER_EXE, args);
}

}  // namespace Testing
