// qlstool cg-decode [--json] --at X,Y [--fill B | --background FILE] --out FILE STREAM:
// decodes a CG stream into a 640 x 600 buffer and writes the buffer.
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"

namespace {

// CLI11 keeps references to these fields and fills them while parsing, after the setup function
// has returned.
struct Options {
    bool json = false;
    std::string at, background, out, stream;
    int fill = 0;
};

Command cg_decode_command(
    "cg-decode", "Decode a CG stream into a 640 x 600 frame buffer", [](CLI::App& app) {
        // Shared with the returned function, which keeps the options alive from setup through
        // parsing to the run.
        auto o = std::make_shared<Options>();
        app.add_flag("--json", o->json, "Print the result as JSON");
        app.add_option("--at", o->at, "Position X,Y of the first band")->required();
        CLI::Option* fill = app.add_option("--fill", o->fill, "Byte the buffer starts with")
                                ->check(CLI::Range(0, 255));
        CLI::Option* bg =
            app.add_option("--background", o->background, "384,000-byte buffer to start with");
        // Giving both is a parse error, so --background never silently overrides a --fill the user
        // typed.
        fill->excludes(bg);
        app.add_option("--out", o->out, "File for the 384,000 bytes of the buffer")->required();
        app.add_option("STREAM", o->stream, "CG stream file")->required();
        return [o]() -> int {
            int32_t x, y;
            parse_position(o->at, x, y);
            std::vector<uint8_t> stream = need_file(o->stream);
            std::vector<uint8_t> buffer(FB_BYTES, static_cast<uint8_t>(o->fill));
            // The file replaces the filled buffer whole. Its size must be checked here, because
            // frame_buffer_bytes is set to FB_BYTES below whatever the vector really holds.
            if (!o->background.empty()) {
                buffer = need_file(o->background);
                if (buffer.size() != static_cast<size_t>(FB_BYTES))
                    return refuse(o->json, "cg-decode", "the background must be 384000 bytes");
            }
            // The decoder is handed its target through these globals, so they point at the local
            // buffer for one call. They are put back at once, since the buffer is freed when this
            // function returns.
            uint8_t* saved = frame_buffer;
            uint32_t saved_bytes = frame_buffer_bytes;
            frame_buffer = buffer.data();
            frame_buffer_bytes = FB_BYTES;
            int result = cg_decode(x, y, stream.data(), stream.size());
            frame_buffer = saved;
            frame_buffer_bytes = saved_bytes;
            // The buffer is written whatever the decoder returned. The result is just reported and
            // does not change the exit code.
            if (!write_file(o->out, buffer.data(), buffer.size()))
                return refuse(o->json, "cg-decode", "cannot write " + o->out);
            if (o->json)
                print_json({{"result", result}});
            else
                std::printf("result: %d\n", result);
            return EXIT_DONE;
        };
    });

}  // namespace
