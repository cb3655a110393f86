// The floor of a headless match minute, whole process: what any program that plays the game's
// 60 s of physics must do at least. It starts, builds the rigid stadium on Bullet directly
// (bench/RawStadium.h), steps it 3,000 times at 0.02 s with a kick every 4 s and the keeper and
// wall moving, and exits: no engine, no scenes, no storage, no window. The headless
// TimeAttack process (bench_match) is put against it.
#include <cstdio>

#include "bench/RawStadium.h"

int main() {
    bench::RawStadium stadium;
    constexpr int kSteps = 3000;
    for (int step = 0; step < kSteps; ++step) {
        if (step % 200 == 0) stadium.Kick(step / 200);
        stadium.MoveActors(step);
        stadium.Step(0.02f);
    }
    // Read, so the steps are not optimised away.
    std::printf("%.3f\n", static_cast<double>(stadium.ballPosition.z()));
    return 0;
}
