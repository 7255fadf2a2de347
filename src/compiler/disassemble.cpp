/*
 * Turns compiled word-code back into source text that the compiler can read again. disassemble
 * walks the words from position 0, and decode_instruction reads each instruction through a Reader
 * and reports its size, which is the only way to find where the next one starts. Operands must
 * therefore be read word for word in the order the compiler wrote them, since one word too many or
 * too few would garble all that follows. The label table is walked alongside, and block depth is
 * tracked only for the indentation.
 */
#include "compiler/disassemble.h"

#include <algorithm>

#include "compiler/keyword_table.h"
#include "compiler/word_code.h"

namespace {

// A cursor over the words that keeps counting past the end: beyond `count` it returns 0 but still
// moves `pos`. A cut-off instruction thus decodes with zeros, and the key list loop can see from
// `pos` that the words ran out.
struct Reader {
    const uint32_t* words;
    size_t count;
    size_t pos;
    uint32_t next() { return pos < count ? words[pos++] : (pos++, 0); }
};

// Text pieces are appended to one string; `"..." + std::string` chains trip
// a false -Wrestrict of GCC 12 at -O3.
void append_letter(std::string& s, uint32_t index) {
    // Index 0 is 'a' and 25 is 'z', as the option compiler writes them. Any other index shows as a
    // number, such as <30>, which does not compile again.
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
    // Heads below EXPR_KEY_TEST are variable references, with the number and the flags packed in
    // one word. Each of the scaled and offset flags stands for one more word, the multiplier
    // before the offset.
    if (head < EXPR_KEY_TEST) {
        s += (head & VAR_INDIRECT) ? "@@" : "@";
        s += std::to_string(head & VAR_NUMBER_MASK);
        if (head & VAR_SCALED) {
            s += '*';
            append_signed(s, r.next());
        }
        if (head & VAR_OFFSET) {
            const uint32_t k = r.next();
            // A negative offset brings its own '-', so only the others need a sign: the word 1
            // gives "@4+1" and 0xFFFFFFFF gives "@4-1".
            if (static_cast<int32_t>(k) >= 0) s += '+';
            append_signed(s, k);
        }
        return;
    }
    switch (head) {
        case EXPR_KEY_TEST:
            s += 'K';
            // The list has no length, only its end mark. The test on `pos` stops the loop when the
            // mark is absent, because next() would go on returning 0 forever.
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
            // An unknown head takes no further words, as nothing tells how many belong to it.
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
    const int min = min_operands_of_opcode(d.opcode);
    uint32_t flags = word >> 8;
    // The link slot must be consumed here even though it is not part of the source text, or it
    // would be taken for the first operand.
    if (d.opcode < LINKED_OPCODE_LIMIT) {
        d.linked = true;
        d.link = r.next();
    }
    // Up to eight operands, the flags sit in the instruction word above the opcode; with more,
    // they have a word of their own.
    if (max > 8) flags = r.next();
    // Operands follow the keyword directly; plain zeros after the required
    // ones are left out, as the compiler writes them for missing operands.
    std::string operands;
    // Length of the operand text that must be kept. It moves forward at each operand that cannot
    // be dropped, so zeros between such operands survive: with one required operand, 5,0,0 becomes
    // "5" but 5,0,7 stays whole.
    size_t needed = 0;
    for (int i = 0; i < max; ++i) {
        if (i > 0) operands += ',';
        const bool expression = (flags >> i) & 1;
        // A set flag bit means the operand is an expression, whose head word append_expression
        // reads itself; reading it here as well would lose it.
        const uint32_t plain = expression ? 0 : r.next();
        if (expression)
            append_expression(operands, r);
        else
            append_signed(operands, plain);
        if (expression || plain != 0 || i < min) needed = operands.size();
    }
    d.text.append(operands, 0, needed);
    d.size = r.pos - position;
    return d;
}

namespace {

// The `; title=` line that gives `title` back: "TAVRO " and the text, whose
// last comma a title line turned into '(' with a ')' added. A leading '>'
// keeps any '>' in the text itself.
std::string title_line(const std::string& title) {
    static constexpr std::string_view PREFIX = "TAVRO ";
    std::string text = title.rfind(PREFIX, 0) == 0 ? title.substr(PREFIX.size()) : title;
    const size_t open = text.rfind('(');
    const size_t comma = text.rfind(',');
    // The '(' is turned back only if no comma follows it. The title line replaces its last comma,
    // so a comma after the '(' shows that this '(' was not made from one.
    if (!text.empty() && text.back() == ')' && open != std::string::npos &&
        (comma == std::string::npos || comma < open)) {
        text[open] = ',';
        text.pop_back();
    }
    std::string line = "; title=>";
    line += text;
    line += '\n';
    return line;
}

// The label that a jump to `number` reaches: the first entry that has it.
const Label* find_label(const LabelTable& labels, int32_t number) {
    for (int i = 0; i < labels.count; ++i)
        if (labels.entries[i].number == number) return &labels.entries[i];
    return nullptr;
}

// The comment of one statement: its position, its link or jump target.
std::string position_comment(const DecodedInstruction& d, size_t pos, const uint32_t* words,
                             const LabelTable& labels) {
    std::string c = "; ";
    c += std::to_string(pos);
    if (d.linked) {
        c += " -> ";
        c += std::to_string(d.link);
    } else if (is_jump_opcode(d.opcode) &&
               !((words[pos] >> (8 + max_operands_of_opcode(d.opcode) - 1)) & 1)) {
        // The last operand of a jump is its label number. When its flag bit is clear it is a plain
        // number and so the last word of the instruction; an expression has no target known before
        // the script runs.
        const int32_t number = static_cast<int32_t>(words[pos + d.size - 1]);
        const Label* target = find_label(labels, number);
        c += target ? " -> " + std::to_string(target->position) : std::string(" -> no label");
    }
    return c;
}

}  // namespace

std::string disassemble(const uint32_t* words, size_t count, const LabelTable& labels,
                        const std::optional<std::string>& title) {
    std::string out;
    if (title) out += title_line(*title);
    constexpr size_t COMMENT_COLUMN = 32;
    int depth = 0;
    int label = 0;
    // The step is d.size, which is at least 1, so the walk always moves on and ends even without
    // an end word.
    for (size_t pos = 0; pos < count;) {
        const DecodedInstruction d = decode_instruction(words, count, pos);
        const uint32_t op = d.opcode;
        const bool closes =
            (op >= OP_LOOP_END_FIRST && op <= OP_LOOP_END) || op == OP_ELSE || op == OP_BLOCK_END;
        const bool opens = op <= OP_LOOP_PLAIN || (op >= OP_BLOCK_FIRST && op <= OP_BLOCK_PLAIN);
        // A closer steps out before its own line is indented, so it lines up with its opener. An
        // unmatched closer stays at depth 0, which keeps the indent width from going negative.
        if (closes && depth > 0) --depth;
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        // Labels are stored in order of position, so one index suffices. Several labels at one
        // position all come out before the instruction there, including the end word.
        for (; label < labels.count && labels.entries[label].position <= pos; ++label) {
            out += indent;
            out += '#';
            out += std::to_string(labels.entries[label].number);
            out += '\n';
        }
        // Written as `} else`, whether it was or the `else` stood alone: both
        // give the one word, and a `}` just before stays a word of its own.
        std::string line = indent + (op == OP_ELSE ? "} else" : d.text);
        // At least two blanks part the statement from its comment, even when it is longer than the
        // column.
        line.resize(std::max(line.size() + 2, COMMENT_COLUMN), ' ');
        line += position_comment(d, pos, words, labels);
        out += line;
        out += '\n';
        if (opens) ++depth;
        if (op == OP_END) break;
        pos += d.size;
    }
    return out;
}
