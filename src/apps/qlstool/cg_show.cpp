// qlstool cg-show STREAM --palette FILE --out OUT.png [--at X,Y] [--fill B]:
// decodes a CG stream into a 640 x 600 buffer and writes it as a PNG.
#include <algorithm>
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "authoring/png_io.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"

namespace {

struct Options {
    // The default position is text, so it takes the same path through parse_position as a typed
    // one.
    std::string stream, palette, out, at = "0,0";
    int fill = 0;
};

Command cg_show_command(
    "cg-show", "Decode a CG stream and write the buffer as a PNG", [](CLI::App& app) {
        // Shared with the returned function so the fields outlive setup, when the parser has yet
        // to fill them.
        auto o = std::make_shared<Options>();
        app.add_option("STREAM", o->stream, "CG stream file")->required();
        app.add_option("--palette", o->palette, "Palette, 768 bytes of RGB")->required();
        app.add_option("--out", o->out, "PNG file to write")->required();
        app.add_option("--at", o->at, "Position X,Y of the first band (default 0,0)");
        app.add_option("--fill", o->fill, "Byte the buffer starts with")->check(CLI::Range(0, 255));
        return [o]() -> int {
            int32_t x, y;
            parse_position(o->at, x, y);
            std::vector<uint8_t> stream = need_file(o->stream);
            std::vector<uint8_t> palette = need_file(o->palette);
            // Must come before the copy below, which takes its length from the file and does not
            // check the room in image.palette. There is no --json here, so refusals go to stderr.
            if (palette.size() != 768)
                return refuse(false, "cg-show", "the palette must be 768 bytes");
            IndexedImage image;
            image.width = FB_PITCH;
            image.height = FB_ROWS;
            image.colours = 256;
            std::copy(palette.begin(), palette.end(), image.palette.begin());
            // These pixels serve as the frame buffer during decoding, so the finished picture
            // needs no copy before it is written.
            image.pixels.assign(FB_BYTES, static_cast<uint8_t>(o->fill));
            // Saved and restored around the decoder, as the globals would otherwise keep pointing
            // at pixels that are freed on return.
            uint8_t* saved = frame_buffer;
            uint32_t saved_bytes = frame_buffer_bytes;
            frame_buffer = image.pixels.data();
            frame_buffer_bytes = FB_BYTES;
            // The result is dropped: the PNG shows what the buffer holds afterwards, whatever the
            // decoder returned.
            cg_decode(x, y, stream.data(), stream.size());
            frame_buffer = saved;
            frame_buffer_bytes = saved_bytes;
            try {
                write_indexed_png(o->out, image);
            } catch (const std::exception& e) {
                return refuse(false, "cg-show", e.what());
            }
            return EXIT_DONE;
        };
    });

}  // namespace
