// The fuzz targets' entry points, compiled into this test binary so that it replays their inputs
// through exactly the same code (the fuzz build itself needs clang; this one builds everywhere).
#include "../../fuzz/FuzzEntries.cpp"
