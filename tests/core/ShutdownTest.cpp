// The engine going away: every component of the loaded scenes hears OnDisable (when enabled)
// and OnDestroy, as at a scene unload, including what those hooks still make.
#include <string>
#include <vector>

#include "tests/harness/Harness.h"

using namespace engine;

namespace {

std::vector<std::string> g_heard;

class Heard : public Component {
public:
    int make = 0;  // objects its OnDestroy makes, as a lazy lookup may
    void OnEnable() override { g_heard.push_back(Name() + ".enable"); }
    void OnDisable() override { g_heard.push_back(Name() + ".disable"); }
    void OnDestroy() override {
        g_heard.push_back(Name() + ".destroy");
        for (int i = 0; i < make; ++i) GameObject::Create("late").AddComponent<Heard>();
    }
};

int Count(const std::string& e) {
    return static_cast<int>(std::count(g_heard.begin(), g_heard.end(), e));
}

TEST(ShutdownTest, EveryComponentHearsOnDisableThenOnDestroy) {
    g_heard.clear();
    {
        LogCapture log;
        Engine engine;
        GameObject::Create("shown").AddComponent<Heard>().make = 20;
        GameObject::Create("other").AddComponent<Heard>();
        GameObject& hidden = GameObject::Create("hidden");
        hidden.SetActive(false);
        hidden.AddComponent<Heard>();
        GameObject& kept = GameObject::Create("kept");
        kept.AddComponent<Heard>();
        GameObject::DontDestroyOnLoad(kept);
        engine.RunFrames(2, harness::kFrame);
        g_heard.clear();
    }
    for (const char* name : {"shown", "other", "kept"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Count(std::string(name) + ".disable"), 1);
        EXPECT_EQ(Count(std::string(name) + ".destroy"), 1);
    }
    EXPECT_EQ(Count("hidden.disable"), 0) << "it was never enabled";
    EXPECT_EQ(Count("hidden.destroy"), 1);
    EXPECT_EQ(Count("late.enable"), 20);
    EXPECT_EQ(Count("late.disable"), 20);
    EXPECT_EQ(Count("late.destroy"), 20);
}

}  // namespace
