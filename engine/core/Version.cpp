#include "engine/core/Version.h"

// CURLSHOT_VERSION is given to this file alone (engine/core/CMakeLists.txt), so a new version
// rebuilds one file.
#ifndef CURLSHOT_VERSION
#error "CURLSHOT_VERSION must be defined by the build"
#endif

namespace engine {

std::string_view AppVersion() {
    return CURLSHOT_VERSION;
}

std::string UserAgent() {
    return "Curlshot/" + std::string(AppVersion());
}

}  // namespace engine
