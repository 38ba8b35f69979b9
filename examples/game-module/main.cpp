// The game's runner: run, validate, types, tree, diff and demo, with Game.* types known.
#include "Main.h"

int main(int argc, char** argv) {
    return Runner::Main(argc, argv);
}
