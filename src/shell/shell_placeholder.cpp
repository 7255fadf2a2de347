/*
 * Defines the shared shell state and resets it to its defaults.
 */
#include "shell/shell.h"

ShellState shell;

void shell_reset() {
    shell = ShellState{};
}
