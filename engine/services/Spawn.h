#pragma once
// Starting a desktop helper (xdg-open and the like) for the platform's services: the program and
// its arguments go as a list, so no shell reads them and nothing in an address or a path can
// start another command. The game never waits on the helper; it is reaped aside.
#include <string>
#include <vector>

namespace engine {

// Starts argv[0] (found on PATH) with the arguments that follow. False, with the reason in
// `error`, when it could not be started. With `newSession` it runs in a session of its own, so
// it outlives a short-lived starter.
// With `discardOutput` its standard output and error go to /dev/null, not to the game's log.
bool SpawnDetached(const std::vector<std::string>& argv, std::string& error, bool newSession = false,
                   bool discardOutput = false);

// Runs argv[0] (found on PATH) and waits for it, at most `timeoutMs` (then it is killed): what
// it wrote on its standard output (at most 64 KiB) goes to `out`; its standard error is
// discarded. False, with the reason in `error`, when it could not run or did not exit with 0.
bool RunForOutput(const std::vector<std::string>& argv, std::string& out, std::string& error, int timeoutMs = 2000);

}  // namespace engine
