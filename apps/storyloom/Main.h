#pragma once
// The storyloom command line (run, validate, types, tree, diff, demo) as a function, so that a
// game's own runner program, linked with its own components and actions, is one line:
//
//   int main(int argc, char** argv) { return Runner::Main(argc, argv); }
//
// Exit status: 0 success, 1 the run or the scene had problems (or two traces differ), 2 bad
// command-line input or a file that cannot be read.

namespace Runner {

int Main(int argc, char** argv);

}  // namespace Runner
