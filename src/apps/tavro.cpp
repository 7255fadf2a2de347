// tavro: the player. The shell comes with a later change; until then the
// program says so (and tells its version).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavro %s\n", TAVRO_VERSION);
        return 0;
    }
    std::fprintf(stderr, "tavro: the player's shell is not built yet; use qlstool for now\n");
    return 1;
}
