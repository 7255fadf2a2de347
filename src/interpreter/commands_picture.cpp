// Picture commands: d (draw a CG) and getpara@ (read its parameter word).
#include "interpreter/commands.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/section_items.h"
#include "picture/cg.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

}  // namespace

void cmd_d() {
    const int32_t n = operand(0);
    SectionItem item;
    if (!find_picture(n, item)) {
        missing_picture_error(n);
        return;
    }
    // The decoder keeps every access inside the stream and the buffer.
    interpreter.para_value = cg_decode(operand(1), operand(2), item.data, item.size);
}

void cmd_getpara() {
    const int32_t n = operand(1);
    SectionItem item;
    if (!find_picture(n, item)) {
        missing_picture_error(n);
        return;
    }
    interpreter.para_value = cg_parameter(item.data, item.size);
    write_variable(operand(0), interpreter.para_value);
}
