/*
 * Holds the table in use, headless until platform_use replaces it.
 */
#include "platform/platform.h"

#include "platform/headless/headless.h"

const Platform* platform = &HEADLESS_PLATFORM;

void platform_use(const Platform* table) { platform = table; }
