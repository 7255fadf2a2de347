/*
 * Defines the one shared settings object, starting from its in-class defaults.
 */
#include "config/settings.h"

Settings settings;
