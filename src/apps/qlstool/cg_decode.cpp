// qlstool cg-decode [--json] --at X,Y [--fill B | --background FILE] --out FILE STREAM:
// decodes a CG stream into a 640 x 600 buffer and writes the buffer.
#include <cstdio>
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "picture/frame_buffer.h"

namespace {

struct Options {
    bool json = false;
    std::string at, background, out, stream;
    int fill = 0;
};

Command cg_decode_command(
    "cg-decode", "Decode a CG stream into a 640 x 600 frame buffer", [](CLI::App& app) {
        // Shared ownership is needed because the parser fills the options after this setup
        // function has returned, and the lambda returned below reads them later still.
        auto o = std::make_shared<Options>();
        app.add_flag("--json", o->json, "Print the result as JSON");
        app.add_option("--at", o->at, "Position X,Y of the first band")->required();
        CLI::Option* fill = app.add_option("--fill", o->fill, "Byte the buffer starts with")
                                ->check(CLI::Range(0, 255));
        CLI::Option* bg =
            app.add_option("--background", o->background, "384,000-byte buffer to start with");
        // The parser refuses a command line that gives both, so one option alone decides the
        // starting bytes. With neither, the default fill of 0 gives a zeroed buffer.
        fill->excludes(bg);
        app.add_option("--out", o->out, "File for the 384,000 bytes of the buffer")->required();
        app.add_option("STREAM", o->stream, "CG stream file")->required();
        return [o]() -> int {
            int32_t x, y;
            // Parsed before any file is read, so a malformed --at ends as a usage error whatever
            // the files hold.
            parse_position(o->at, x, y);
            std::vector<uint8_t> stream = read_input(o->stream, CG_INPUT);
            std::vector<uint8_t> buffer(FB_BYTES, static_cast<uint8_t>(o->fill));
            if (!o->background.empty()) {
                buffer = read_input(o->background, FRAME_INPUT);
                // decode_into tells the decoder that FB_BYTES bytes are there, whatever the size
                // of the vector; a shorter background would let it write past the end.
                if (buffer.size() != static_cast<size_t>(FB_BYTES))
                    throw CommandFailure("background " + o->background + " has " +
                                         std::to_string(buffer.size()) +
                                         " bytes; a frame buffer has 384000");
            }
            int result = decode_into(buffer, x, y, stream);
            // The buffer is written for every value of result, which is only reported and does not
            // change the exit code.
            write_output(o->out, buffer.data(), buffer.size(), "frame buffer");
            if (o->json)
                print_json({{"result", result}});
            else
                std::printf("result: %d\n", result);
            return EXIT_DONE;
        };
    });

}  // namespace
