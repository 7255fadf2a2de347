// qlstool cg-encode IN.png --out STREAM [--param N] [--palette-out FILE]:
// encodes an indexed-colour PNG as a CG stream drawn at (0, 0).
#include <cstdio>
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "authoring/cg_encode.h"
#include "authoring/png_io.h"

namespace {

struct Options {
    bool json = false;
    std::string in, out, palette_out;
    uint16_t param = 0;
};

Command cg_encode_command(
    "cg-encode", "Encode an indexed-colour PNG as a CG stream", [](CLI::App& app) {
        // Held by the parser's bindings during parsing and by the returned lambda during the run,
        // so it has to outlive this function.
        auto o = std::make_shared<Options>();
        app.add_flag("--json", o->json, "Print the result as JSON");
        app.add_option("IN", o->in, "Indexed-colour PNG, at most 640 x 600")->required();
        app.add_option("--out", o->out, "CG stream file to write")->required();
        // The range is what the uint16_t field can hold, so the accepted number reaches cg_encode
        // unchanged.
        app.add_option("--param", o->param, "Parameter word 0..65535")->check(CLI::Range(0, 65535));
        app.add_option("--palette-out", o->palette_out, "File for the palette, 768 bytes of RGB");
        return [o]() -> int {
            IndexedImage image;
            std::vector<uint8_t> stream;
            std::vector<uint8_t> png = read_input(o->in, PNG_INPUT);
            // A PNG that does not decode and an image the encoder refuses both become one
            // CommandFailure that starts with the input's name, so main reports them alike and
            // exits 1.
            try {
                image = decode_indexed_png(png.data(), png.size());
                stream = cg_encode(image, o->param);
            } catch (const std::exception& e) {
                throw CommandFailure(o->in + ": " + e.what());
            }
            // Tested before the first write, so a stream that is too long leaves no output file
            // behind. Exactly CG_STREAM_LIMIT bytes still pass.
            if (stream.size() > CG_STREAM_LIMIT)
                throw CommandFailure(o->in + ": the CG stream would be " +
                                     std::to_string(stream.size()) +
                                     " bytes; a package holds a picture stream of at most 65,535 "
                                     "bytes");
            write_output(o->out, stream.data(), stream.size(), "CG stream");
            // The stream is already on disk by this point. The palette file has the 768-byte form
            // that cg-show takes with --palette, so the pair can be turned back into a picture.
            if (!o->palette_out.empty())
                write_output(o->palette_out, image.palette.data(), image.palette.size(), "palette");
            if (o->json)
                print_json(
                    {{"width", image.width}, {"height", image.height}, {"bytes", stream.size()}});
            else
                std::printf("%ux%u: %zu bytes\n", image.width, image.height, stream.size());
            return EXIT_DONE;
        };
    });

}  // namespace
