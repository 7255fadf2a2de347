/*
 * Turns one instruction of word code back into readable text and reports how many words it takes,
 * so a caller can step to the next. A single reader passes through the link word, the flag word
 * and the operands in stored order, and each part consumes exactly its own words, since the size
 * is taken from where the reader stops.
 */
#include "compiler/disassemble.h"

#include "compiler/keyword_table.h"
#include "compiler/word_code.h"

namespace {

struct Reader {
    const uint32_t* words;
    size_t count;
    size_t pos;
    // Past the end it yields 0 but still advances, so a cut-off instruction decodes without
    // reading outside the array and its size can reach beyond `count`.
    uint32_t next() { return pos < count ? words[pos++] : (pos++, 0); }
};

// Text pieces are appended to one string; `"..." + std::string` chains trip
// a false -Wrestrict of GCC 12 at -O3.
void append_letter(std::string& s, uint32_t index) {
    // Index 2 gives "c"; 30 has no letter and gives "<30>".
    if (index < 26) {
        s.push_back(static_cast<char>('a' + index));
    } else {
        s += '<';
        s += std::to_string(index);
        s += '>';
    }
}

void append_signed(std::string& s, uint32_t w) {
    s += std::to_string(static_cast<int32_t>(w));
}

void append_expression(std::string& s, Reader& r) {
    const uint32_t head = r.next();
    // Heads below this value are variables whose flag bits tell which words follow, the scale
    // before the offset: "@12*3-4".
    if (head < EXPR_KEY_TEST) {
        s += (head & VAR_INDIRECT) ? "@@" : "@";
        s += std::to_string(head & VAR_NUMBER_MASK);
        if (head & VAR_SCALED) {
            s += '*';
            append_signed(s, r.next());
        }
        if (head & VAR_OFFSET) {
            const uint32_t k = r.next();
            // A negative offset brings its own minus sign, so only the others need a plus.
            if (static_cast<int32_t>(k) >= 0) s += '+';
            append_signed(s, k);
        }
        return;
    }
    switch (head) {
        case EXPR_KEY_TEST:
            s += 'K';
            // The position test ends a list that has no terminator: it fails once a read has gone
            // past the last word.
            for (uint32_t c = r.next(); c != KEY_LIST_END && r.pos <= r.count; c = r.next()) {
                if (c >= 0x20 && c < 0x7F) {
                    s.push_back(static_cast<char>(c));
                } else {
                    s += '<';
                    s += std::to_string(c);
                    s += '>';
                }
            }
            return;
        case EXPR_OPTION_VALUE:
            s += "O2";
            append_letter(s, r.next());
            return;
        case EXPR_OPTION_FLAG:
            s += 'O';
            append_letter(s, r.next());
            return;
        case EXPR_OPTION_PAIR:
            s += 'O';
            append_letter(s, r.next());
            append_letter(s, r.next());
            return;
        case EXPR_TIMER:
            s += 'T';
            return;
        case EXPR_RANDOM:
            s += 'R';
            append_signed(s, r.next());
            return;
        case EXPR_SOUND_STATUS:
            s += 'P';
            return;
        case EXPR_SYSTEM_VALUE:
            s += 'F';
            append_signed(s, r.next());
            return;
        default:
            s += "<head ";
            s += std::to_string(head);
            s += '>';
            return;
    }
}

}  // namespace

DecodedInstruction decode_instruction(const uint32_t* words, size_t count, size_t position) {
    Reader r{words, count, position};
    DecodedInstruction d;
    const uint32_t word = r.next();
    d.opcode = word & 0xFF;
    if (d.opcode == OP_END) {
        d.size = 1;
        d.text.assign(1, '\\');
        return d;
    }
    d.text = std::string(KEYWORD_TEXTS[d.opcode + 3]);
    const int max = max_operands_of_opcode(d.opcode);
    // Bit i set means operand i is an expression, clear a plain number: flags of 2 make only the
    // second an expression. Above eight operands the flags have a word of their own, which comes
    // after the link word.
    uint32_t flags = word >> 8;
    if (d.opcode < LINKED_OPCODE_LIMIT) {
        d.linked = true;
        d.link = r.next();
    }
    if (max > 8) flags = r.next();
    for (int i = 0; i < max; ++i) {
        d.text += i == 0 ? ' ' : ',';
        if ((flags >> i) & 1)
            append_expression(d.text, r);
        else
            append_signed(d.text, r.next());
    }
    d.size = r.pos - position;
    return d;
}
