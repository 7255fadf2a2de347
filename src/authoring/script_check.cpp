/*
 * Trial-compiles a script held in memory into the cleared word-code area and returns the result
 * with the last error offset, keeping message echo off meanwhile.
 */
#include "authoring/script_check.h"

#include <cstdint>
#include <vector>

#include "compiler/compiler.h"
#include "package/loader.h"
#include "platform/headless/headless.h"

bool script_compiles(const std::string& script, size_t& offset) {
    std::vector<uint8_t> text(script.begin(), script.end());
    text.resize(script.size() + 15, 0);
    word_code.fill(0);
    // Saved here and put back after the compile, whether it succeeds or not.
    const std::string title = loader.window_title;
    const bool echo = headless.echo_messages;
    headless.echo_messages = false;
    set_text_cursor(text.data(), script.size());
    const bool ok = compile_script() != 0;
    headless.echo_messages = echo;
    loader.window_title = title;
    offset = last_syntax_error.offset;
    return ok;
}
