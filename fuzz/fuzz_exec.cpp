// Compiles arbitrary bytes as a script and, when they compile, runs a bounded
// number of interpreter steps in virtual time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/compiler.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_run.h"
#include "shell/settings.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        platform_use(&HEADLESS_PLATFORM);
        headless.echo_messages = false;
        video_init();
        video_select(MODE_MEMORY);
        started = true;
    }
    headless_reset();
    settings = Settings{};
    // The first byte picks the LOOP setting and some held keys.
    if (size > 0) {
        settings.LOOP = data[0] & 1;
        headless.held[0x0D] = data[0] & 2;
        headless.held[0x41] = data[0] & 4;
    }
    std::vector<uint8_t> text(data, data + size);
    text.resize(size + 15, 0);
    word_code.fill(0);
    loader.window_title.clear();
    set_text_cursor(text.data(), size);
    if (!compile_script()) return 0;
    interpreter = InterpreterState{};
    expressions = ExpressionState{};
    reset_run_state();
    interpreter.stopped = false;
    run_headless_steps(20000);
    return 0;
}
