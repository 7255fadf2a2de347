/*
 * Holds the menu bar as constant data: popups, each with a title and a list of items, an item
 * being an id and its text. An id of 0 with a null text stands between groups of items.
 */
#include "resources/menu.h"

const std::vector<MenuPopup>& first_menu() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. Ids do not follow the order of display: 203 stands before 202.
    static const std::vector<MenuPopup> menu = {
        {"File(&F)",
         {
             {100, "Open file (&F)"},
             {115, "Input option(&O)"},
             {0, nullptr},
             {109, "Debug mode(&D)"},
             {117, "USE PAGE FLIP (&U)"},
             {118, "Not Use PCM (&P)"},
             {163, "No Message box (&M)"},
             {164, "Forced loop (&L)"},
             {166, "Small size(&S)"},
             {119, "UseJoystick(&J)"},
             {0, nullptr},
             {160, "To Hed(&H)"},
             {162, "Continue(&C)"},
             {0, nullptr},
             {103, "About This Program ... (&A)"},
             {0, nullptr},
             {101, "Quit (&Q)"},
         }},
        {"Mode(&M)",
         {
             {200, "Autodetect(&A)"},
             {201, "DirectDraw(&D)"},
             {203, "WinG(&W)"},
             {202, "DIB(&B)"},
             {0, nullptr},
             {210, "Use System Pal(&P)"},
             {0, nullptr},
             {221, "Title Auto(&0)"},
             {222, "Title 1(&1)"},
             {223, "Title 2(&2)"},
         }},
    };
    return menu;
}
