/*
 * Passes once the harness header compiles and the test program links.
 */
#include "tests/harness/Harness.h"
TEST(Smoke, Builds) { SUCCEED(); }
