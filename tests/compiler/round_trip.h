// The round trip of compile and disassembly: the source the disassembler
// prints for a compiled script compiles to the same words, labels and title.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compile_fixture.h"
#include "compiler/disassemble.h"

// Takes snapshots of the global compile state and compares the one before disassembly with the one
// after compiling the listing. The snapshot has to own its data, because both compiles write to
// the same word area and label table.
struct CompiledScript {
    std::vector<uint32_t> words;
    std::vector<std::pair<int32_t, uint32_t>> labels;
    std::optional<std::string> title;

    bool operator==(const CompiledScript&) const = default;
};

// The script the last compile left.
inline CompiledScript compiled_script() {
    CompiledScript s;
    // Stops at the write position, since words after it may belong to an earlier, longer program.
    s.words.assign(word_code.begin(), word_code.begin() + compiler.write_position);
    for (int i = 0; i < label_table.count; ++i)
        s.labels.emplace_back(label_table.entries[i].number, label_table.entries[i].position);
    s.title = compiler.window_title;
    return s;
}

// Compiles `source`, disassembles it and compiles the disassembly.
inline ::testing::AssertionResult round_trips(const std::string& source) {
    if (!compile_text(source).ok) return ::testing::AssertionFailure() << "does not compile";
    const CompiledScript first = compiled_script();
    // Reads the live label table and title, so it must run before the next compile replaces them.
    const std::string again =
        disassemble(first.words.data(), first.words.size(), label_table, compiler.window_title);
    const CompileResult r = compile_text(again);
    if (!r.ok)
        return ::testing::AssertionFailure() << "the disassembly fails at " << r.offset << ":\n"
                                             << again;
    const CompiledScript second = compiled_script();
    if (!(second == first)) {
        // Finds the first word that differs, stopping at the shorter program's end. If the words
        // agree and the title or labels don't, this ends up as the word count.
        size_t at = 0;
        while (at < first.words.size() && at < second.words.size() &&
               first.words[at] == second.words[at])
            ++at;
        return ::testing::AssertionFailure() << "the disassembly compiles otherwise"
                                             << (first.title != second.title ? " (title)" : "")
                                             << (first.labels != second.labels ? " (labels)" : "")
                                             << ", words from " << at << ":\n"
                                             << again;
    }
    return ::testing::AssertionSuccess();
}
