#pragma once
// The game's clocks. Game time is scaled by the time scale; real time is not. Inside a physics
// step the frame duration reads as the fixed step.
namespace engine {

struct Clock {
    float deltaTime = 0.0f;          // scaled duration of the last frame
    float unscaledDeltaTime = 0.0f;  // its real duration
    float timeScale = 1.0f;
    double time = 0.0;               // game time since start
    double realtime = 0.0;           // real time since start
    double sceneLoadTime = 0.0;      // game time when the active scene was loaded
    double fixedTime = 0.0;          // game time of the last physics step
    float fixedDeltaTime = 0.02f;
    long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative or non-finite scales are refused
    static float GameTime();
    static double GameTimeExact();
    static float RealtimeSinceStartup();
    static double RealtimeExact();
    static float TimeSinceLevelLoad();
    static float FixedDeltaTime();
    static long long FrameCount();
};

}  // namespace engine
