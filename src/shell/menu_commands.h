// The menu commands of the main window (and the two ids that arrive only as
// commands from elsewhere).
#pragma once

void run_command(int id);
