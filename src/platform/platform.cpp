/*
 * Holds the operation table in use: null until platform_use stores the caller's pointer, without
 * copying the table.
 */
#include "platform/platform.h"

const Platform* platform = nullptr;

void platform_use(const Platform* table) {
    platform = table;
}
