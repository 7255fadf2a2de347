// tavro: the player. The shell comes with a later change; until then the
// program says so.
#include <cstdio>

int main() {
    std::fprintf(stderr, "tavro: the player's shell is not built yet; use qlstool for now\n");
    return 1;
}
