// The floor of the windowed start: a process that opens a window with the game's GL setup
// (bench/RawWindow.h, the game's multisampling as the first argument: 0 on a software
// rasteriser), draws one cleared frame (or as many as the second argument says) and exits.
// Cold-start figures are put against it; two frame counts apart give a bare frame's cost.
#include <cstdlib>

#include "bench/RawWindow.h"

int main(int argc, char** argv) {
    bench::RawWindow window(argc > 1 ? std::atoi(argv[1]) : 0);
    if (!window.Ok()) return 1;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < frames; ++i) window.Frame();
    return 0;
}
