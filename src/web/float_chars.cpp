// The shortest float text. See float_chars.hpp.
#include "float_chars.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace webtext {

namespace {

// Whether a decimal text reads back as exactly `value`.
bool readsBack(const char* text, float value) { return std::strtof(text, nullptr) == value; }

struct Decimal {
    std::string digits;  // significant digits, no leading or trailing zeros beyond the first
    int exponent = 0;    // of the first digit: value = d.ddd x 10^exponent
};

// The `count`-digit decimal nearest to `value` (a positive finite float), as
// the C library rounds it (correctly, from the exact double).
Decimal nearestDigits(float value, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
    Decimal d;
    const char* e = std::strchr(text, 'e');
    for (const char* p = text; p < e; ++p)
        if (*p != '.') d.digits += *p;
    d.exponent = std::atoi(e + 1);
    return d;
}

std::string scientificText(const Decimal& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}

std::string fixedText(const Decimal& d, float value) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent >= n - 1) {
        // A whole number in fixed notation is written exactly, not as its
        // shortest digits padded with zeros (179866368, not 179866370). It
        // has as many characters either way.
        char exact[48];
        std::snprintf(exact, sizeof exact, "%.0f", static_cast<double>(value));
        return exact;
    }
    if (d.exponent >= 0)
        return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    return "0." + std::string(-d.exponent - 1, '0') + d.digits;
}

// A decimal one unit of its last digit up or down from `d` (same count of
// digits, the exponent moving where the digits carry or borrow).
Decimal neighbour(Decimal d, int step) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (step > 0) {
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i];
        }
    } else {
        while (i >= 0 && s[i] == '0') s[i--] = '9';
        if (i < 0) return Decimal{};  // below zero: no candidate
        --s[i];
        if (s[0] == '0') {
            if (s.size() == 1) return Decimal{};
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

std::string textOf(const Decimal& d) { return scientificText(d); }

// How far the decimal lies from the float. Read as a double: the
// candidates are nine digits at most, a double holds them to 53 bits, and
// the float itself exactly, so the nearer of two is told apart.
double distance(const Decimal& d, float value) {
    return std::fabs(std::strtod(textOf(d).c_str(), nullptr) - static_cast<double>(value));
}

// The shortest decimal that reads back as `value`, the nearest of them when
// several of that length do.
Decimal shortestDecimal(float value) {
    for (int count = 1; count <= 9; ++count) {
        const Decimal nearest = nearestDigits(value, count);
        if (readsBack(textOf(nearest).c_str(), value)) return nearest;
        // Where the float's interval is lopsided (just above a power of
        // two), the nearest may miss it while a neighbour hits it.
        Decimal best;
        bool found = false;
        for (int step : {-1, 1}) {
            const Decimal other = neighbour(nearest, step);
            if (other.digits.empty() || !readsBack(textOf(other).c_str(), value)) continue;
            if (!found || distance(other, value) < distance(best, value)) best = other;
            found = true;
        }
        if (found) return best;
    }
    return nearestDigits(value, 9);  // nine digits always read back
}

}  // namespace

char* shortestFloat(char* first, char* last, float value) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else if (value == 0.0f) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        Decimal d = shortestDecimal(std::fabs(value));
        // Trailing zeros of the digits carry nothing in either notation.
        while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
        const std::string fixed = fixedText(d, std::fabs(value)), scientific = scientificText(d);
        text = fixed.size() <= scientific.size() ? fixed : scientific;
        if (value < 0) text.insert(text.begin(), '-');
    }
    if (static_cast<std::ptrdiff_t>(text.size()) > last - first) return nullptr;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

}  // namespace webtext
