// Package commands: qlscall, qlsret and qlsload move the run to another
// package of the same directory; variables, the clock and the call stack
// carry over.
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

constexpr int STOP_LOAD_FAILED = STOP_KEEP_DEVICES | STOP_END;

// Entry n of the PackageNameTable, or null when there is none.
const std::string* package_entry(int32_t n) {
    if (n < 0 || n >= PACKAGE_NAMES) return nullptr;
    const std::string& name = loader.PackageNameTable[n];
    return name.empty() ? nullptr : &name;
}

void load_or_stop(const std::string& name, int mode) {
    // The loader may rewrite the table while it loads: pass a copy.
    const std::string copy = name;
    loader.load_mode = mode;
    if (load_package(copy, mode) != 0) {
        stop_script(STOP_LOAD_FAILED);
        interpreter.stopped = true;
    }
}

}  // namespace

void cmd_qlscall() {
    if (loader.load_mode == LOAD_CALL) return;  // calls do not nest
    const std::string* name = package_entry(operand(0));
    if (!name) return;
    loader.return_position = interpreter.code_pointer;
    loader.caller_name = loader.package_name;
    load_or_stop(*name, LOAD_CALL);
}

void cmd_qlsret() {
    if (loader.load_mode != LOAD_CALL) return;
    load_or_stop(loader.caller_name, LOAD_RETURN);
}

void cmd_qlsload() {
    if (loader.load_mode == LOAD_CALL) return;
    const std::string* name = package_entry(operand(0));
    if (!name) return;
    // Scripts use m = 0, 1, 2 (load modes 1, 2, 3); any other m loads as 0
    // does, so a stray value can neither open the package as the shell
    // would nor act as a call or return without one.
    const int32_t m = operand(1);
    const int mode = m >= 0 && m <= 2 ? m + 1 : LOAD_FRESH;
    load_or_stop(*name, mode);
}
