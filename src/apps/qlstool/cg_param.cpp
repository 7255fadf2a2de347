// qlstool cg-param [--json] STREAM: the parameter word of a CG stream.
#include <cstdio>
#include <memory>

#include "apps/qlstool/cg_args.h"
#include "picture/cg.h"

namespace {

Command cg_param_command("cg-param", "Read the parameter word of a CG stream", [](CLI::App& app) {
    // Two shared values do the work of an Options struct here: the parser writes through them and
    // the returned lambda keeps them alive.
    auto json = std::make_shared<bool>(false);
    auto file = std::make_shared<std::string>();
    app.add_flag("--json", *json, "Print the result as JSON");
    app.add_option("STREAM", *file, "CG stream file")->required();
    return [json, file]() -> int {
        std::vector<uint8_t> stream = read_input(*file, CG_INPUT);
        // The value is printed as cg_parameter returns it; no frame buffer is set up, because
        // nothing is drawn.
        int parameter = cg_parameter(stream.data(), stream.size());
        if (*json)
            print_json({{"parameter", parameter}});
        else
            std::printf("parameter: %d\n", parameter);
        return EXIT_DONE;
    };
});

}  // namespace
