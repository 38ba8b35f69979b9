#include "support/world/TestWorld.h"
