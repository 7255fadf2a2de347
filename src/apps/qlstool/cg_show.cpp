// qlstool cg-show [--json] STREAM --palette FILE --out OUT.png [--at X,Y] [--fill B]:
// decodes a CG stream into a 640 x 600 buffer and writes it as a PNG.
#include <algorithm>
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "authoring/png_io.h"
#include "picture/frame_buffer.h"

namespace {

struct Options {
    bool json = false;
    // The default position goes through parse_position like a typed one, so leaving out --at needs
    // no case of its own.
    std::string stream, palette, out, at = "0,0";
    int fill = 0;
};

Command cg_show_command(
    "cg-show", "Decode a CG stream and write the buffer as a PNG", [](CLI::App& app) {
        auto o = std::make_shared<Options>();
        app.add_flag("--json", o->json, "Print the result as JSON");
        app.add_option("STREAM", o->stream, "CG stream file")->required();
        app.add_option("--palette", o->palette, "Palette file, 768 bytes of RGB")->required();
        app.add_option("--out", o->out, "PNG file to write")->required();
        app.add_option("--at", o->at, "Position X,Y of the first band (default 0,0)");
        app.add_option("--fill", o->fill, "Byte the buffer starts with")->check(CLI::Range(0, 255));
        return [o]() -> int {
            int32_t x, y;
            parse_position(o->at, x, y);
            std::vector<uint8_t> stream = read_input(o->stream, CG_INPUT);
            std::vector<uint8_t> palette = read_input(o->palette, PALETTE_INPUT);
            // The size must be exactly 256 colours x 3 bytes = 768, because the std::copy below
            // has no bound of its own and would run past image.palette with a longer file.
            if (palette.size() != 768)
                throw CommandFailure("palette " + o->palette + " has " +
                                     std::to_string(palette.size()) +
                                     " bytes; a palette file has 768");
            IndexedImage image;
            image.width = FB_PITCH;
            image.height = FB_ROWS;
            // The fill and the decoded bytes may take any value from 0 to 255, so all 256 palette
            // entries are declared.
            image.colours = 256;
            std::copy(palette.begin(), palette.end(), image.palette.begin());
            // The image's pixels serve as the frame buffer itself: decode_into draws straight into
            // them, so they need their full FB_BYTES size before the call and no copy after it.
            image.pixels.assign(FB_BYTES, static_cast<uint8_t>(o->fill));
            int result = decode_into(image.pixels, x, y, stream);
            std::vector<uint8_t> png = encode_indexed_png(image);
            write_output(o->out, png.data(), png.size(), "PNG file");
            // Without --json the decoder's result is not shown; the PNG is written either way.
            if (o->json) print_json({{"result", result}});
            return EXIT_DONE;
        };
    });

}  // namespace
