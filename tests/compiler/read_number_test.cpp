/*
 * Points the shared text cursor at a byte range, calls read_number, and checks both the returned
 * value and how many bytes the cursor moved.
 */
#include <gtest/gtest.h>

#include <string>

#include "compiler/compiler.h"

namespace {

struct NumberCase {
    std::string text;
    int32_t value;
    size_t consumed;
};

TEST(ReadNumber, SignDigitsAndWrapAround) {
    // Values wrap modulo 2^32: 4294967297 gives 1 and 2147483648 gives INT32_MIN. Without digits
    // the result is 0, yet one leading minus is still consumed.
    const NumberCase cases[] = {
        {"", 0, 0},
        {"-", 0, 1},
        {"--1", 0, 1},
        {"123x", 123, 3},
        {"-45,", -45, 3},
        {"0007", 7, 4},
        {"4294967297", 1, 10},
        {"2147483648", INT32_MIN, 10},
        {"-2147483648", INT32_MIN, 11},
        {"x1", 0, 0},
    };
    for (const NumberCase& c : cases) {
        set_text_cursor(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(read_number(), c.value) << c.text;
        EXPECT_EQ(text_cursor.offset(), c.consumed) << c.text;
    }
}

TEST(ReadNumber, StopsAtTheEndOfTheText) {
    // Only "12" belongs to the text; the digit after it is never read.
    const std::string bytes = "123";
    set_text_cursor(reinterpret_cast<const uint8_t*>(bytes.data()), 2);
    EXPECT_EQ(read_number(), 12);
    EXPECT_EQ(text_cursor.offset(), 2u);
}

}  // namespace
