// The main window's menu bar, "FirstMenu": the File and Mode popups with
// their items, ids and texts.
#pragma once

#include <vector>

#include "platform/platform.h"

const std::vector<MenuPopup>& first_menu();
