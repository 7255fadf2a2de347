// Window layout commands: wsize, wmove, gmode.
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "video/video.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

// The view a command names, or null for a number outside the table.
View* view_at(int32_t v) {
    return v >= 0 && v < VIEW_COUNT ? &video.views[v] : nullptr;
}

}  // namespace

void cmd_wsize() {
    View* view = view_at(operand(4));
    if (!view) return;
    view->dst_x = operand(0);
    view->dst_y = operand(1);
    view->width = operand(2);
    view->height = operand(3);
    video.clear_request = 2;
}

void cmd_wmove() {
    View* view = view_at(operand(2));
    if (!view) return;
    view->src_x = operand(0);
    view->src_y = operand(1);
}

void cmd_gmode() {
    video.screen_mode = operand(0);
    video.clear_request = 2;
}
