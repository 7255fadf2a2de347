// Allocation behaviour: a step never allocates, and the memory driver reports
// a failed allocation. This program replaces the global operator new to count
// allocations and to fail the frame-buffer allocation on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "compiler/keyword_table.h"
#include "compiler/word_code.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "picture/frame_buffer.h"
#include "platform/headless/headless.h"
#include "support/engine_fixture.h"
#include "video/video.h"

namespace {
unsigned long allocations = 0;
bool fail_frame_buffer = false;

// Serves all four forms of operator new, which differ in how they fail: null for nothrow,
// bad_alloc otherwise. A request for 0 bytes becomes 1, because malloc(0) may return null and that
// would look like a failure.
void* allocate(size_t size, bool nothrow) {
    ++allocations;
    // Matching the exact size lets other allocations, such as the text of the error message,
    // succeed while the flag is set.
    if (fail_frame_buffer && size == static_cast<size_t>(FB_BYTES)) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    void* p = std::malloc(size ? size : 1);
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(size_t size) {
    return allocate(size, false);
}
void* operator new[](size_t size) {
    return allocate(size, false);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, true);
}
// Memory from the replaced operator new comes from malloc, so each form of delete has to hand it
// to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

void start_program() {
    reset_headless_engine();
    video_init();
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    reset_run_state();
    interpreter.stopped = false;
}

TEST(StepAllocation, ArithmeticLoopAndWaitsDoNotAllocate) {
    start_program();
    // [ ; +@0,1 ; *@1,@0 ; =@2,@1*3+4 ; %@2,7 ; {< @2,3 ; +@3,K R A ; } ; disp ; ]
    word_code.fill(0);
    uint32_t* w = word_code.data();
    uint32_t p = 0;
    auto emit = [&](uint32_t x) { w[p++] = x; };
    uint32_t head = p;
    // The 0 is a placeholder for the position of the loop's end, filled in once that is known.
    emit(OP_LOOP_PLAIN), emit(0);
    emit(OP_ASSIGN_FIRST + 1), emit(0), emit(1);
    emit((OP_ASSIGN_FIRST + 3) | (2u << 8)), emit(1), emit(0);
    // The two flags on variable 1 announce the words after it: times 3, plus 4.
    emit(OP_ASSIGN_FIRST | (2u << 8)), emit(2), emit(1 | VAR_SCALED | VAR_OFFSET), emit(3), emit(4);
    emit(OP_ASSIGN_FIRST + 5), emit(2), emit(7);
    uint32_t block = p;
    emit((OP_BLOCK_FIRST + 3) | (1u << 8)), emit(0), emit(2), emit(3);
    emit((OP_ASSIGN_FIRST + 1) | (2u << 8)), emit(3), emit(EXPR_KEY_TEST), emit('R'), emit('A'),
        emit(KEY_LIST_END);
    uint32_t close = p;
    emit(OP_BLOCK_END);
    emit(OP_DISP), emit(0);
    uint32_t end = p;
    emit(OP_LOOP_END), emit(head), emit(0);
    // Both forward targets are patched here, the loop's end and the block's close.
    w[head + 1] = end;
    w[block + 1] = close;

    // Read after the setup, whose allocations do not count.
    unsigned long before = allocations;
    for (int i = 0; i < 100000; ++i) interpreter_step();
    EXPECT_EQ(allocations, before);
    EXPECT_FALSE(interpreter.stopped);
    // Shows that the loop kept reaching disp, so the unchanged count comes from real work.
    EXPECT_GT(video.presents, 1000u);
}

TEST(StepAllocation, FrameBufferAllocationFailureIsReported) {
    start_program();
    // Gives up the driver that start_program selected, so that the next selection has to allocate
    // its buffer again.
    video_shutdown();
    fail_frame_buffer = true;
    int result = video_select(MODE_MEMORY);
    // Cleared before the checks so that the failure is confined to the one selection.
    fail_frame_buffer = false;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
    EXPECT_EQ(frame_buffer, nullptr);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, "TAVRO");
    EXPECT_EQ(headless.messages[0].text, "Cannot allocate memory \n");
}

}  // namespace
