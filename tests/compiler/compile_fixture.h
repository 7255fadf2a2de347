// Compiles a script text as a package load would (text followed by 15 zero
// bytes, fresh zero-filled area) and captures the result; `warnings` asks
// the compile to note them, as the tools do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compiler.h"

struct CompileResult {
    int ok = 0;
    std::vector<uint32_t> words;  // word 0 up to the write position
    size_t offset = 0;            // of the syntax error
    std::string near;             // its five bytes
};

inline CompileResult compile_text(const std::string& source, bool warnings = false) {
    static std::vector<uint8_t> buffer;
    buffer.assign(source.begin(), source.end());
    buffer.resize(source.size() + 15, 0);
    word_code.fill(0);
    set_text_cursor(buffer.data(), source.size());
    compiler.note_warnings = warnings;
    CompileResult r;
    r.ok = compile_script();
    r.words.assign(word_code.begin(), word_code.begin() + compiler.write_position);
    if (!r.ok) {
        r.offset = last_syntax_error.offset;
        r.near.assign(reinterpret_cast<const char*>(last_syntax_error.near), 5);
    }
    return r;
}

// `n` copies of `s`.
inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
