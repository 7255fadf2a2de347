// Clock, present and parameter commands: t, tc, count, disp, cdisp, readpara.
// Waiting is done by repeating the instruction; comparisons are unsigned.
#include "compiler/word_code.h"
#include "interpreter/commands.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "platform/platform.h"
#include "video/video.h"

namespace {

uint32_t operand_time() {
    return static_cast<uint32_t>(interpreter.operands[0]);
}

void present_frame() {
    ++video.presents;
    video.current.present();
    platform->show_frame(FrameKind::PRESENT);
}

}  // namespace

void cmd_t() {
    interpreter.repeat_instruction = elapsed_script_time() < operand_time();
}

void cmd_tc() {
    interpreter.timer.timer_base = platform->tick_count();
}

void cmd_count() {
    interpreter.timer.timer_rate = interpreter.operands[0];
    interpreter.timer.timer_base = platform->tick_count();
}

void cmd_disp() {
    if (elapsed_script_time() >= operand_time()) {
        interpreter.repeat_instruction = false;
        present_frame();
    } else {
        interpreter.repeat_instruction = true;
    }
}

void cmd_cdisp() {
    if (elapsed_script_time() < operand_time()) {
        // Wait as disp does from now on.
        interpreter.repeat_instruction = true;
        interpreter.current_opcode = OP_DISP;
        return;
    }
    interpreter.repeat_instruction = false;
    // A frame whose time has already passed is dropped.
    if (elapsed_script_time() == operand_time()) present_frame();
}

void cmd_readpara() {
    write_variable(interpreter.operands[0], interpreter.para_value);
}
