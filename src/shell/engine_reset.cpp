#include "shell/engine_reset.h"

#include "compiler/compiler.h"
#include "config/input_options.h"
#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "package/sections.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "video/video.h"

void engine_reset() {
    // What the devices hold goes back first: the frame buffer to its driver,
    // the sound buffers and the queue timer to the platform.
    video_shutdown();
    if (platform) sound_close();
    shell_reset();

    video = VideoState{};
    frame_buffer = nullptr;
    frame_buffer_bytes = FB_BYTES;
    palettes = PaletteState{};
    interpreter = InterpreterState{};
    expressions = ExpressionState{};
    compiler = CompilerState{};
    word_code.fill(0);
    label_table = LabelTable{};
    last_syntax_error = SyntaxErrorInfo{};
    text_cursor = TextCursor{};
    loader = LoaderState{};
    sections = SectionState{};
    sound = SoundState{};
    joystick = JoystickState{};
    settings = Settings{};
    input_options = InputOptions{};
}
