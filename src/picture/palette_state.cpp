/*
 * Defines the one palette state that the tone computation reads.
 */
#include "picture/palette.h"

PaletteState palettes;
