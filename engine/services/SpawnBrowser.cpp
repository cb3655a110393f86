#include "engine/services/Spawn.h"

namespace engine {

// A page cannot start programs; the desktop helpers it would start have browser forms
// (BrowserServices), so a call here is a service that has none.
bool SpawnDetached(const std::vector<std::string>& argv, std::string& error, bool) {
    error = "a web page cannot start " + (argv.empty() ? std::string("programs") : argv.front());
    return false;
}

}  // namespace engine
