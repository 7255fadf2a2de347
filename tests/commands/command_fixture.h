// Shared set-up for the command tests: a frame buffer of our own filled
// with a pattern, a fresh interpreter and section state, the headless
// platform, and a helper that runs one handler with its operands.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "config/settings.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "package/sections.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "support/engine_fixture.h"
#include "video/video.h"

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_headless_engine();
        start_memory_driver();
        interpreter.stopped = false;
        buffer.assign(FB_BYTES, 0);
        fill_pattern(buffer, 1);
        frame_buffer = buffer.data();
        frame_buffer_bytes = FB_BYTES;
    }

    void TearDown() override { frame_buffer = nullptr; }

    // A byte pattern with no short period, so that a wrong source byte shows.
    static void fill_pattern(std::vector<uint8_t>& bytes, uint32_t seed) {
        uint32_t state = seed;
        for (uint8_t& b : bytes) {
            state = state * 1103515245u + 12345u;
            b = static_cast<uint8_t>(state >> 16);
        }
    }

    static void run(void (*handler)(), std::initializer_list<int32_t> operands) {
        interpreter.operands.fill(0);
        int i = 0;
        for (int32_t value : operands) interpreter.operands[i++] = value;
        handler();
    }

    // Appends an item to the section data buffer at an even offset and
    // returns its offset.
    static uint32_t store_item(const std::vector<uint8_t>& bytes) {
        uint32_t offset = loader.counters.fill;
        sections.buffer.resize(offset + bytes.size() + (bytes.size() & 1) + 16);
        std::copy(bytes.begin(), bytes.end(), sections.buffer.begin() + offset);
        loader.counters.fill = offset + static_cast<uint32_t>(bytes.size() + (bytes.size() & 1));
        sections.buffer_created = true;
        return offset;
    }

    // The frame buffer holds `expected`; a failure names the first byte that differs.
    void expect_buffer_is(const std::vector<uint8_t>& expected) const {
        const auto diff = std::mismatch(buffer.begin(), buffer.end(), expected.begin());
        EXPECT_TRUE(diff.first == buffer.end())
            << "first difference at byte " << (diff.first - buffer.begin());
    }

    std::vector<uint8_t> buffer;
};
