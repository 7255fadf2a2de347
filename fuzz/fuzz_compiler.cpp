// Compiles arbitrary bytes as a script. A successful compile must decode
// instruction by instruction up to its end word, and every link must join
// instructions of the right kinds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/disassemble.h"
#include "compiler/keyword_table.h"
#include "platform/headless/headless.h"

namespace {

// Feeds the input to the compiler and, if it compiles, verifies the word code it produced. check()
// traps on a broken rule, which the fuzzer sees as a crash. check_program() walks the instructions
// twice: links can point forward, so all instruction starts must be recorded before any link is
// tested.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool is_opener(uint32_t op) { return op < OP_LOOP_END_FIRST; }
bool is_closer(uint32_t op) { return op >= OP_LOOP_END_FIRST && op <= OP_LOOP_END; }

void check_program() {
    const size_t end = compiler.write_position;
    check(end > 0 && word_code[end - 1] == OP_END);
    std::vector<bool> starts(end, false);
    size_t pos = 0;
    while (pos < end - 1) {
        starts[pos] = true;
        DecodedInstruction d = decode_instruction(word_code.data(), end, pos);
        check(d.opcode != OP_END && KEYWORD_TEXTS[d.opcode + 3] != ":");
        pos += d.size;
    }
    // The sizes must add up to land exactly on the end word, not step over it.
    check(pos == end - 1);
    for (pos = 0; pos < end - 1;) {
        DecodedInstruction d = decode_instruction(word_code.data(), end, pos);
        const uint32_t op = d.opcode;
        // Selects the opcodes that carry a link: those below OP_ELSE except the range between
        // OP_LOOP_END and OP_BLOCK_FIRST.
        if (op < OP_ELSE && !(op >= OP_LOOP_END + 1 && op < OP_BLOCK_FIRST)) {
            check(d.link < end && starts[d.link]);
            const uint32_t target = word_code[d.link] & 0xFF;
            if (is_opener(op)) {
                // Loop links must be mutual: the closer's link word has to name this opener.
                check(is_closer(target) && word_code[d.link + 1] == pos);
            } else if (is_closer(op)) {
                check(is_opener(target) && word_code[d.link + 1] == pos);
            } else {
                check(target == OP_ELSE || target == OP_BLOCK_END);
            }
        }
        pos += d.size;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless.echo_messages = false;
    headless.messages.clear();
    std::vector<uint8_t> text(data, data + size);
    // Zero padding follows the text, but the cursor gets the real size.
    text.resize(size + 15, 0);
    set_text_cursor(text.data(), size);
    if (compile_script()) check_program();
    return 0;
}
