// The main window's procedure: every message from the queue comes here.
#pragma once

#include "platform/platform.h"

void window_procedure(const Message& message);

// What WM_CLOSE does: the window is to be destroyed (the main loop ends and
// the program destroys it).
void send_close();

// Handles a paint request now (as the window's first paint at start-up).
void paint_window(bool erase);
