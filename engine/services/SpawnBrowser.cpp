#include "engine/services/Spawn.h"

namespace engine {

namespace {
std::string CannotStart(const std::vector<std::string>& argv) {
    return "a web page cannot start " + (argv.empty() ? std::string("programs") : argv.front());
}
}  // namespace

// A page cannot start programs; the desktop helpers it would start have browser forms
// (BrowserServices), so a call here is a service that has none.
bool SpawnDetached(const std::vector<std::string>& argv, std::string& error, bool, bool) {
    error = CannotStart(argv);
    return false;
}

bool RunForOutput(const std::vector<std::string>& argv, std::string& out, std::string& error, int) {
    out.clear();
    error = CannotStart(argv);
    return false;
}

}  // namespace engine
