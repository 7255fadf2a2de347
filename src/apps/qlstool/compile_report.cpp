/*
 * Copies a script into a padded buffer, compiles it, and turns what the compiler leaves in global
 * state into JSON: words, labels and title, or the last syntax error. The report reads that state
 * directly, so it has to be made before another compile replaces it.
 */
#include "apps/qlstool/compile_report.h"

#include <cstdio>

#include "compiler/compiler.h"
#include "text/cp932.h"

namespace {

constexpr size_t TEXT_PADDING = 15;

std::vector<uint8_t> source_buffer;

}  // namespace

int compile_source(const std::vector<uint8_t>& text) {
    source_buffer.assign(text.begin(), text.end());
    source_buffer.resize(text.size() + TEXT_PADDING, 0);
    word_code.fill(0);
    // The cursor gets the length without the padding: a 100-byte script occupies 115 bytes here
    // but counts as 100.
    set_text_cursor(source_buffer.data(), text.size());
    compiler.note_warnings = true;
    return compile_script();
}

nlohmann::json compile_report(int ok) {
    if (!ok) {
        nlohmann::json near = nlohmann::json::array();
        for (uint8_t b : last_syntax_error.near) near.push_back(b);
        return {{"ok", false}, {"offset", last_syntax_error.offset}, {"near", near}};
    }
    nlohmann::json words = nlohmann::json::array();
    for (CodePosition p = 0; p < compiler.write_position; ++p) words.push_back(word_code[p]);
    nlohmann::json labels = nlohmann::json::array();
    for (int i = 0; i < label_table.count; ++i)
        labels.push_back({label_table.entries[i].number, label_table.entries[i].position});
    nlohmann::json title = nullptr;
    if (compiler.window_title) title = cp932_to_utf8(*compiler.window_title);
    return {{"ok", true}, {"words", words}, {"labels", labels}, {"title", title}};
}
