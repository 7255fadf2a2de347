// The run-time settings, one per key of the settings file, holding the
// built-in values until a settings file or a switch changes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Settings {
    int SAVEINI = 0;
    int DEBUG = 0;
    int FLIP = 0;
    int USEPCM = 1;
    int MSGBOX = 0;
    int LOOP = 0;
    int HALFSIZE = 0;
    int DINPUTAD = 0;
    int VSYNCWAIT = 0;
    int XPOS = 0;
    int YPOS = 0;
    int GTYPE = 200;  // id of the Mode menu item: 200 + choice (0 Autodetect)
    int SYSPALUSE = 0;
    int MENUTYPE = 0;
    // "button0".."button5", at most 2 characters; empty (no key) until a
    // settings file is read.
    std::array<std::string, 6> button{};
};

// The button texts a settings file without "button%d" keys gives.
inline const std::array<std::string, 6> DEFAULT_BUTTON_TEXTS = {"S", "R", "E", "T", "F0", "F9"};

extern Settings settings;
