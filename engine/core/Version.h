#pragma once
// The game's version: one decimal number (such as 1.1), set once in the top CMakeLists.txt and
// used by everything that names it: --version, the User-Agent of HTTPS requests, the version
// the tournament platform's update check compares, the package and its metadata.
#include <string>
#include <string_view>

namespace engine {

// "1.1"
std::string_view AppVersion();
// "Curlshot/1.1", the User-Agent every HTTPS request carries.
std::string UserAgent();

}  // namespace engine
