#pragma once
// Every test program fails a test that writes an error log line it did not expect. A test
// expects a line by declaring a fragment of it (ExpectErrorLog), or by checking for it through
// a LogCapture (Contains or Count finding it), which is how most tests already pin their errors.
#include <string>
#include <vector>

namespace harness {

// Error lines of the running test that contain `fragment` are expected, whenever they come.
void ExpectErrorLog(std::string fragment);

// The error lines of the running test that nothing has expected so far, in the order written.
std::vector<std::string> UnexpectedErrorLines();

}  // namespace harness
