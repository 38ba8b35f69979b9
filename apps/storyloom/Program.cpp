// The storyloom program: the command line of Main.h with the framework's own types.
#include "Main.h"

int main(int argc, char** argv) {
    return Runner::Main(argc, argv);
}
