// Operand evaluation, comparisons, assignments and the random generator.
// Variable arithmetic wraps in 32 bits, so it is done unsigned.
#include "interpreter/expressions.h"

#include <climits>

#include "config/input_options.h"
#include "interpreter/code_reader.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "sound/sound.h"

// Shared by operand evaluation, the script commands and the joystick poll. `reset_run_state`
// clears only the variables, so the latches and the random state carry over from one run to the
// next.
ExpressionState expressions;

int32_t read_variable(int32_t n) {
    if (n < 0 || n >= VARIABLE_COUNT) return 0;
    return expressions.variables[n];
}

void write_variable(int32_t n, int32_t value) {
    if (n < 0 || n >= VARIABLE_COUNT) return;
    expressions.variables[n] = value;
}

namespace {

int32_t system_value(int32_t n) {
    switch (n) {
        case 0:
            return loader.counters.next_picture;
        case 1:
            return loader.counters.next_sound;
        case 2:
            return loader.counters.next_palette;
        case 3:
        case 4:
        case 5:
        case 6:
            return 1;
        default:
            return 0;
    }
}

// Reads the key list symbol by symbol, and the key at position i sets bit i. With the first and
// third keys down and the second up, the result is 1 + 4 = 5. The pointer ends up past the end
// word, where the next operand starts.
int32_t key_test() {
    uint32_t bits = 0;
    for (uint32_t i = 0;; ++i) {
        // A list that runs off the area has no end word: stop there.
        if (interpreter.code_pointer >= WORD_CODE_WORDS) break;
        // Only peeks at the word, because `read_key` fetches the symbol itself.
        if (code_word_at(interpreter.code_pointer) == KEY_LIST_END) {
            ++interpreter.code_pointer;
            break;
        }
        int down = read_key();
        // Keys beyond the 32nd are still read to move the pointer on, but they get no bit:
        // shifting a 32-bit value by 32 or more is undefined.
        if (down && i < 32) bits |= 1u << i;
    }
    return static_cast<int32_t>(bits);
}

// Applies indirection, then scale, then offset; the last two each take one more code word, in that
// order. If variable 5 holds 7, scale 3 and offset 2 give 7 * 3 + 2 = 23. An inner number outside
// the store reads as 0, so the indirect form then reads variable 0.
int32_t variable_term(uint32_t w) {
    int32_t number = static_cast<int32_t>(w & VAR_NUMBER_MASK);
    uint32_t value = static_cast<uint32_t>((w & VAR_INDIRECT) ? read_variable(read_variable(number))
                                                              : read_variable(number));
    if (w & VAR_SCALED) value *= fetch_code_word();
    if (w & VAR_OFFSET) value += fetch_code_word();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t evaluate_operand() {
    uint32_t w = fetch_code_word();
    if (w < EXPR_KEY_TEST) return variable_term(w);
    switch (w) {
        case EXPR_KEY_TEST:
            return key_test();
        case EXPR_OPTION_VALUE:
            return option_value(static_cast<int32_t>(fetch_code_word()));
        case EXPR_OPTION_FLAG:
            return option_given(static_cast<int32_t>(fetch_code_word()));
        case EXPR_OPTION_PAIR: {
            // Two separate statements fix the order of the fetches; as arguments of one call they
            // could run in either order and swap the two words.
            int32_t letter = static_cast<int32_t>(fetch_code_word());
            int32_t sub = static_cast<int32_t>(fetch_code_word());
            return option_pair(letter, sub);
        }
        case EXPR_TIMER:
            return static_cast<int32_t>(elapsed_script_time());
        case EXPR_RANDOM:
            return static_cast<int32_t>(random(fetch_code_word()));
        case EXPR_SOUND_STATUS:
            return static_cast<int32_t>(pcm_playing_mask() & 0xFF);
        case EXPR_SYSTEM_VALUE:
            return system_value(static_cast<int32_t>(fetch_code_word()));
        default:
            return 0;
    }
}

// Conditional loops, blocks, jumps, calls and returns share these six codes. An unknown code
// counts as false.
int compare_values(uint32_t code, int32_t a, int32_t b) {
    switch (code) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a <= b;
        case 3:
            return a < b;
        case 4:
            return a >= b;
        case 5:
            return a > b;
        default:
            return 0;
    }
}

void assign_variable(uint32_t code, int32_t v, int32_t x) {
    // Must come before the reference below is formed, since indexing the array outside its size is
    // undefined.
    if (v < 0 || v >= VARIABLE_COUNT || code > 8) return;
    int32_t& var = expressions.variables[v];
    uint32_t a = static_cast<uint32_t>(var);
    uint32_t b = static_cast<uint32_t>(x);
    switch (code) {
        case 0:
            var = x;
            break;
        case 1:
            var = static_cast<int32_t>(a + b);
            break;
        case 2:
            var = static_cast<int32_t>(a - b);
            break;
        case 3:
            var = static_cast<int32_t>(a * b);
            break;
        case 4:
        case 5:
            // No defined result for these: the variable keeps its value.
            if (x == 0 || (var == INT32_MIN && x == -1)) break;
            // Division stays signed and truncates toward zero: -7 by 2 gives quotient -3 and
            // remainder -1.
            var = code == 4 ? var / x : var % x;
            break;
        case 6:
            var = static_cast<int32_t>(a & b);
            break;
        case 7:
            var = static_cast<int32_t>(a | b);
            break;
        case 8:
            var = static_cast<int32_t>(a ^ b);
            break;
    }
}

void set_variables() {
    const auto& ops = interpreter.operands;
    // Ten operand slots less the start and the count leave eight values, so the cap keeps `ops[2 +
    // i]` inside the array. A zero or negative count writes nothing.
    int32_t n = ops[1] > 8 ? 8 : ops[1];
    for (int32_t i = 0; i < n; ++i) {
        // Added in 64 bits so that a start near the 32-bit limit can't overflow. Targets are
        // checked one by one: start -2 with count 4 writes only variables 0 and 1, from `ops[4]`
        // and `ops[5]`.
        int64_t target = static_cast<int64_t>(ops[0]) + i;
        if (target >= 0 && target < VARIABLE_COUNT) {
            expressions.variables[static_cast<size_t>(target)] = ops[2 + i];
        }
    }
}

// Advances the state, then scales its upper 16 bits to 0..n-1. An upper half of 32768 with n = 6
// gives 196608 >> 16 = 3; n = 0 gives 0 but still advances the state. The range holds for n up to
// 65536, where the product fits in 32 bits.
uint32_t random(uint32_t n) {
    expressions.random_state = expressions.random_state * 0x41C64E6Du + 0x3039u;
    return ((expressions.random_state >> 16) * n) >> 16;
}
