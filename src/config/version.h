// The program's version, as the build gives it.
#pragma once

#ifndef TAVRO_VERSION
#define TAVRO_VERSION "0.0.0"
#endif

constexpr const char* TAVRO_VERSION_TEXT = TAVRO_VERSION;
