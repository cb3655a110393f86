#include "tests/harness/Harness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"

namespace harness {

// Every test gets a data folder of its own, so nothing it saves reaches the user's profile
// or another test.
EngineTest::EngineTest() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Random::InitState(12345);
    std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        dataFolder_ = pattern;
        engine::Storage::CloseAll(false);
        engine::DataFolder::Set(dataFolder_);
    }
}

EngineTest::~EngineTest() {
    if (dataFolder_.empty()) return;
    engine::Storage::CloseAll(false);
    engine::DataFolder::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dataFolder_, ec);
}

}  // namespace harness
