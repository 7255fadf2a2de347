/*
 * Compiles a script from a zero-padded copy into the cleared word-code area, and passes back
 * success and the last syntax error's offset.
 */
#include "authoring/script_compiles.h"

#include <cstdint>
#include <vector>

#include "compiler/compiler.h"

bool script_compiles(const std::string& script, size_t& offset) {
    std::vector<uint8_t> text(script.begin(), script.end());
    text.resize(script.size() + 15, 0);
    word_code.fill(0);
    set_text_cursor(text.data(), script.size());
    const bool ok = compile_script() != 0;
    offset = last_syntax_error.offset;
    return ok;
}
