// Every module's state back to where the program starts: one reset for the
// tools, the tests, the fuzz targets and the benchmarks alike. The platform
// in use and its own state are the caller's.
#pragma once

void engine_reset();
