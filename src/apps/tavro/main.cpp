// tavro: the player. Its own options come first; the rest is the player's
// command line of switches, packages and input options.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/tavro/headless_session.h"
#include "apps/tavro/own_options.h"
#include "config/version.h"

int main(int argc, char** argv) {
    OwnOptions options;
    std::vector<std::string> args;
    std::string error;
    if (!read_own_options(argc, argv, &options, &args, &error)) {
        std::fprintf(stderr, "tavro: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tavro %s\n", TAVRO_VERSION_TEXT);
        return 0;
    }
    if (options.headless) return run_headless(options, args);
    std::fprintf(stderr,
                 "tavro: the desktop platform is not built yet; run with --headless (see tavro "
                 "--help)\n");
    return 1;
}
