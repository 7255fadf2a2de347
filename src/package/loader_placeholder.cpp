// Minimal loader until packages are built: nothing loads.
#include "package/loader.h"
#include "package/sections.h"

LoaderState loader;
SectionState sections;

int load_package(const std::string&, int mode) {
    loader.load_mode = mode;
    return 1;
}

void stop_running_package() {}
