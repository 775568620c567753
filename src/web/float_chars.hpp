// The shortest text that reads back as the same float, as the C++17
// library's std::to_chars(first, last, float) writes it: the fewest
// significant digits that round-trip, the closer of two such candidates,
// then fixed or scientific notation, whichever is shorter (fixed on a tie).
//
// The trace writes every float that way, and the browser's C++ library
// (Emscripten 3.1's libc++) has no float overload of std::to_chars. The web
// build gives it one through float_chars_std.hpp, built on this function,
// so that the rules' trace is the same code, and the same bytes, everywhere.
#pragma once

#include <cstddef>

namespace webtext {

// Writes the text into [first, last) and returns the end of what was
// written, or nullptr when it does not fit (nothing meaningful is written).
char* shortestFloat(char* first, char* last, float value);

}  // namespace webtext
