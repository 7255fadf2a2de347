// Minimal shell operations until the shell is built.
#include "shell/shell.h"

ShellState shell;

int open_and_start(const std::string&) { return 1; }
void request_close() { shell.close_requested = 1; }
