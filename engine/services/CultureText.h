#pragma once
// What the two forms of cultures share (ICU's on the desktop, the browser's in a page): the
// invariant and the device's culture, and the reading of numbers over the symbols each form
// looks up for a culture.
#include <string>
#include <string_view>

namespace engine {

struct NumberSymbols {
    std::string minus = "-", plus = "+", decimal = ".", group = ",", infinity = "Infinity", nan = "NaN";
};

// The culture's number symbols (the invariant culture's for the empty name): each form of
// cultures defines it from its own data.
NumberSymbols SymbolsOf(const std::string& name);

// White space off both ends.
std::string_view Trim(std::string_view s);
// Takes `prefix` off the front of `s` when it starts so (never an empty one).
bool EatPrefix(std::string_view& s, std::string_view prefix);
// ASCII letters in either case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine
