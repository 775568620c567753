// Forced into the rules' sources by the web build only (see CMakeLists.txt
// here): Emscripten 3.1's libc++ declares no std::to_chars for float, and
// the trace writes its floats with it. This supplies the overload it lacks,
// with the standard's meaning, so the rules' code is compiled unchanged.
#pragma once

#include <charconv>
#include <system_error>

#include "float_chars.hpp"

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
    char* end = webtext::shortestFloat(first, last, value);
    if (!end) return {last, errc::value_too_large};
    return {end, errc()};
}

}  // namespace std
