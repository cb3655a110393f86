// The floor of the windowed start: a process that opens a window with the game's GL setup
// (bench/RawWindow.h, the game's multisampling as the first argument: 0 on a software
// rasteriser), draws one cleared frame and exits. Cold-start figures are put against it.
#include <cstdlib>

#include "bench/RawWindow.h"

int main(int argc, char** argv) {
    bench::RawWindow window(argc > 1 ? std::atoi(argv[1]) : 0);
    if (!window.Ok()) return 1;
    window.Frame();
    return 0;
}
