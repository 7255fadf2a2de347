/*
 * Holds the run-time settings that start-up fills and the shell shares.
 */
#include "shell/settings.h"

Settings settings;
