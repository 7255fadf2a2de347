// One interpreter step: fetch and decode an instruction, dispatch it, and the
// control-flow instructions (loops, blocks, jumps, calls, returns, the end).
#include "interpreter/interpreter.h"

#include <cstdio>

#include "compiler/keyword_table.h"
#include "config/settings.h"
#include "interpreter/code_reader.h"
#include "interpreter/commands.h"
#include "interpreter/expressions.h"
#include "platform/platform.h"

// Starts out stopped, so `interpreter_step` does nothing until `stopped` is cleared.
InterpreterState interpreter;

namespace {

// Where the current instruction word sits; the `]` counter and the `else`
// chain are found from it.
CodePosition instruction_position = 0;

// Reads the words in their fixed order: instruction word, link for the low opcodes, separate flag
// word for long operand lists, then the operands. The low byte is the opcode and the upper 24 bits
// are flags: 0x0220 is opcode 0x20 with operand 1 evaluated as an expression and the others taken
// literally. Afterwards `code_pointer` stands at the next instruction, which calls rely on for
// their return position.
void decode_instruction() {
    InterpreterState& s = interpreter;
    instruction_position = s.code_pointer;
    uint32_t word = fetch_code_word();
    s.current_opcode = word & 0xFF;
    s.operand_flags = word >> 8;
    int n = static_cast<int8_t>(max_operands_of_opcode(s.current_opcode));
    if (s.current_opcode < LINKED_OPCODE_LIMIT) s.link = fetch_code_word();
    // The unsigned cast makes a negative count large, so such an opcode also takes a flag word,
    // while the operand loop below then runs zero times.
    if (static_cast<unsigned>(n) > 8) s.operand_flags = fetch_code_word();
    // Bounds the writes to the size of `operands`.
    if (n > MAX_OPERAND_COUNT) n = MAX_OPERAND_COUNT;
    for (int i = 0; i < n; ++i) {
        if (s.operand_flags & (1u << i)) {
            s.operands[i] = evaluate_operand();
        } else {
            s.operands[i] = static_cast<int32_t>(fetch_code_word());
        }
    }
}

// The end statement: restart under the LOOP setting, else end the run.
void end_of_script() {
    InterpreterState& s = interpreter;
    if (settings.LOOP) {
        s.stopped = true;
        s.code_pointer = 0;
        // Clears variables, call slots and the frame buffer, but not `code_pointer` or
        // `timer_base`, which are therefore set separately here.
        reset_run_state();
        s.timer.timer_base = platform->tick_count();
        s.repeat_instruction = false;
        s.stopped = false;
    } else {
        stop_script(STOP_END);
    }
}

// Searches from the start, so the first of several entries with the same number wins. The count is
// clamped to the table's capacity before it bounds the loop.
void jump_to_label(int32_t label) {
    const LabelTable& t = label_table;
    int count = t.count < 0 ? 0 : (t.count > LABEL_CAPACITY ? LABEL_CAPACITY : t.count);
    for (int i = 0; i < count; ++i) {
        if (t.entries[i].number == label) {
            interpreter.code_pointer = t.entries[i].position;
            return;
        }
    }
    // The longest number takes 11 characters, the UTF-8 text 38 bytes and the terminator one: 50
    // of the 64.
    char text[64];
    std::snprintf(text, sizeof text, "%d番のラベルは存在しません.\n", label);
    fatal_script_error(text);
}

// Expects `code_pointer` to be past the call already, as decoding leaves it. The stack is a ring:
// a call at index 63 fills slot 63 and sets the index to 0, so a 65th nested call overwrites the
// oldest return position.
void call_label(int32_t label) {
    InterpreterState& s = interpreter;
    uint32_t slot = s.call_index % CALL_STACK_SLOTS;
    s.call_stack[slot] = s.code_pointer;
    s.call_slot_written[slot] = true;
    s.call_index = (slot + 1) % CALL_STACK_SLOTS;
    jump_to_label(label);
}

void return_from_call() {
    InterpreterState& s = interpreter;
    // Unsigned wrap keeps this inside the ring: index 0 becomes 0xFFFFFFFF, which modulo 64 is
    // slot 63. The slot's written flag stays set after the return.
    s.call_index = (s.call_index - 1) % CALL_STACK_SLOTS;
    // A slot no call has filled holds no return position: end the run.
    if (!s.call_slot_written[s.call_index]) {
        end_of_script();
        return;
    }
    s.code_pointer = s.call_stack[s.call_index];
}

// The remaining count is kept in the script's own code, in the `]` instruction's third word, and
// is decoded as its operand. With a count of 3 the body runs three times: the word goes 3, 2, 1, 0
// and the last step falls through.
void loop_end_plain() {
    InterpreterState& s = interpreter;
    uint32_t counter = static_cast<uint32_t>(s.operands[0]);
    // Zero means no count: control goes to the linked word itself, so the instruction there runs
    // again.
    if (counter == 0) {
        s.code_pointer = s.link;
        return;
    }
    store_code_word(code_offset(instruction_position, 2), counter - 1);
    // Lands three words past the link, beyond the head's instruction word, link and count, so the
    // count isn't stored afresh on each pass.
    if (counter - 1 != 0) s.code_pointer = code_offset(s.link, 3);
}

// Follows the third word of each `else` until it meets some other instruction. If the `else` at 10
// points to 40 and the one at 40 points to 70, the script goes on at 70.
void else_chain() {
    InterpreterState& s = interpreter;
    CodePosition p = instruction_position;
    // A chain holds at most one else per word; a longer walk is a cycle.
    for (uint32_t guard = 0; code_word_at(p) == OP_ELSE && guard < WORD_CODE_WORDS; ++guard) {
        p = code_word_at(code_offset(p, 2));
    }
    s.code_pointer = p;
}

// The distance from the family's first opcode is the comparison code: the third opcode of a family
// gives 2, which is `<=`.
bool condition(uint32_t first_opcode) {
    const InterpreterState& s = interpreter;
    return compare_values(s.current_opcode - first_opcode, s.operands[0], s.operands[1]) != 0;
}

void dispatch() {
    InterpreterState& s = interpreter;
    const uint32_t op = s.current_opcode;
    switch (op) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
            // A false condition skips the body and the three words of the loop's end.
            if (!condition(OP_LOOP_FIRST)) s.code_pointer = code_offset(s.link, 3);
            return;
        case OP_LOOP_COUNTED:
            store_code_word(code_offset(s.link, 2), static_cast<uint32_t>(s.operands[0]));
            return;
        case OP_LOOP_PLAIN:
            // Compares the whole word, not just the opcode byte, so only a `]` without flag bits
            // matches. Zeroing its counter word makes the loop repeat without a count.
            if (code_word_at(s.link) == OP_LOOP_END) store_code_word(code_offset(s.link, 2), 0);
            return;
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
            // Goes back past the head's instruction word and link, so the body repeats without
            // running the head again.
            if (condition(OP_LOOP_END_FIRST)) s.code_pointer = code_offset(s.link, 2);
            return;
        case OP_LOOP_END:
            loop_end_plain();
            return;
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x15:
            if (!condition(OP_BLOCK_FIRST)) s.code_pointer = code_offset(s.link, 1);
            return;
        case OP_BLOCK_PLAIN:
        case OP_BLOCK_END:
            return;
        case OP_ELSE:
            else_chain();
            return;
        case 0x20:
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case 0x25:
            // Operands 0 and 1 are the values compared, which puts the label in operand 2.
            if (condition(OP_JMP_FIRST)) jump_to_label(s.operands[2]);
            return;
        case OP_JMP:
            jump_to_label(s.operands[0]);
            return;
        case 0x28:
        case 0x29:
        case 0x2A:
        case 0x2B:
        case 0x2C:
        case 0x2D:
            if (condition(OP_CALL_FIRST)) call_label(s.operands[2]);
            return;
        case OP_CALL:
            call_label(s.operands[0]);
            return;
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x33:
        case 0x34:
        case 0x35:
            if (condition(OP_RET_FIRST)) return_from_call();
            return;
        case OP_RET:
            return_from_call();
            return;
        case OP_D:
            cmd_d();
            return;
        case OP_M:
            cmd_m();
            return;
        case OP_PAL:
            cmd_pal();
            return;
        case OP_WSIZE:
            cmd_wsize();
            return;
        case OP_WMOVE:
            cmd_wmove();
            return;
        case OP_GMODE:
            cmd_gmode();
            return;
        case OP_BOX:
            cmd_box();
            return;
        case OP_TONE:
            cmd_tone();
            return;
        case OP_ORM:
            cmd_orm();
            return;
        case OP_ZOOM:
            cmd_zoom();
            return;
        case OP_SET:
            set_variables();
            return;
        case OP_PTONE:
            cmd_ptone();
            return;
        case OP_DPAL:
            cmd_dpal();
            return;
        case OP_DELRET:
            // Drops return positions without jumping: index 5 less 2 gives 3. The modulo keeps the
            // index inside the ring.
            s.call_index = (s.call_index - static_cast<uint32_t>(s.operands[0])) % CALL_STACK_SLOTS;
            return;
        case OP_PCHL:
            cmd_pchl();
            return;
        case OP_PCH:
            cmd_pch();
            return;
        case OP_CDISP:
            cmd_cdisp();
            return;
        case OP_PST:
            cmd_pst();
            return;
        case OP_PCML:
            cmd_pcml();
            return;
        case OP_PCM:
            cmd_pcm();
            return;
        case OP_PWT:
            cmd_pwt();
            return;
        case OP_T:
            cmd_t();
            return;
        case OP_TC:
            cmd_tc();
            return;
        case OP_DISP:
            cmd_disp();
            return;
        case OP_PSET:
            cmd_pset();
            return;
        case OP_POINT:
            cmd_point();
            return;
        case OP_PSETW:
            cmd_psetw();
            return;
        case OP_POINTW:
            cmd_pointw();
            return;
        case OP_QLSRET:
            cmd_qlsret();
            return;
        case OP_QLSCALL:
            cmd_qlscall();
            return;
        case OP_GETPARA:
            cmd_getpara();
            return;
        case OP_QLSLOAD:
            cmd_qlsload();
            return;
        case OP_READPARA:
            cmd_readpara();
            return;
        case OP_COUNT:
            cmd_count();
            return;
        case OP_RATE:
            cmd_rate();
            return;
        case OP_END:
            end_of_script();
            return;
        default:
            // Opcodes that match nothing have no effect; decoding has already moved past their
            // words.
            if (op >= OP_ASSIGN_FIRST && op <= OP_ASSIGN_LAST) {
                assign_variable(op - OP_ASSIGN_FIRST, s.operands[0], s.operands[1]);
            }
            return;
    }
}

}  // namespace

void interpreter_step() {
    InterpreterState& s = interpreter;
    if (s.stopped) return;
    // While `repeat_instruction` is set, the last decoded opcode and operands are dispatched
    // again. Nothing is fetched or evaluated a second time, so a waiting command sees the same
    // operands on every step.
    if (!s.repeat_instruction) {
        // A code pointer that left the area ends the script like the end
        // statement.
        if (s.code_pointer >= WORD_CODE_WORDS) {
            end_of_script();
            return;
        }
        decode_instruction();
    }
    dispatch();
}

// The unsigned difference stays right when the tick counter wraps. The rate is in hundredths,
// hence the second division: 500 ms at 6000 gives 3,000,000 / 1000 / 100 = 30 ticks.
uint32_t elapsed_script_time() {
    const ScriptTimer& t = interpreter.timer;
    uint32_t product =
        (platform->tick_count() - t.timer_base) * static_cast<uint32_t>(t.timer_rate);
    return product / 1000 / 100;
}
