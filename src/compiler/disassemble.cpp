#include "compiler/disassemble.h"

#include "compiler/keyword_table.h"
#include "compiler/word_code.h"

namespace {

struct Reader {
    const uint32_t* words;
    size_t count;
    size_t pos;
    uint32_t next() { return pos < count ? words[pos++] : (pos++, 0); }
};

std::string letter(uint32_t index) {
    if (index < 26) return std::string(1, static_cast<char>('a' + index));
    return "<" + std::to_string(index) + ">";
}

std::string signed_text(uint32_t w) {
    return std::to_string(static_cast<int32_t>(w));
}

std::string expression(Reader& r) {
    const uint32_t head = r.next();
    if (head < EXPR_KEY_TEST) {
        std::string s = (head & VAR_INDIRECT) ? "@@" : "@";
        s += std::to_string(head & VAR_NUMBER_MASK);
        if (head & VAR_SCALED) s += "*" + signed_text(r.next());
        if (head & VAR_OFFSET) {
            int32_t k = static_cast<int32_t>(r.next());
            s += (k < 0 ? "" : "+") + std::to_string(k);
        }
        return s;
    }
    switch (head) {
        case EXPR_KEY_TEST: {
            std::string s = "K";
            for (uint32_t c = r.next(); c != KEY_LIST_END && r.pos <= r.count; c = r.next())
                s += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c))
                                             : "<" + std::to_string(c) + ">";
            return s;
        }
        case EXPR_OPTION_VALUE:
            return "O2" + letter(r.next());
        case EXPR_OPTION_FLAG:
            return "O" + letter(r.next());
        case EXPR_OPTION_PAIR: {
            std::string s = "O" + letter(r.next());
            return s + letter(r.next());
        }
        case EXPR_TIMER:
            return "T";
        case EXPR_RANDOM:
            return "R" + signed_text(r.next());
        case EXPR_SOUND_STATUS:
            return "P";
        case EXPR_SYSTEM_VALUE:
            return "F" + signed_text(r.next());
        default:
            return "<head " + std::to_string(head) + ">";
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
        d.text = "\\";
        return d;
    }
    d.text = std::string(KEYWORD_TEXTS[d.opcode + 3]);
    const int max = max_operands_of_opcode(d.opcode);
    uint32_t flags = word >> 8;
    if (d.opcode < LINKED_OPCODE_LIMIT) {
        d.linked = true;
        d.link = r.next();
    }
    if (max > 8) flags = r.next();
    for (int i = 0; i < max; ++i) {
        d.text += i == 0 ? " " : ",";
        d.text += (flags >> i) & 1 ? expression(r) : signed_text(r.next());
    }
    d.size = r.pos - position;
    return d;
}
