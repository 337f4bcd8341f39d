#pragma once
// Readable names for the cases of parameterized tests, so that a failing case says which row it is.

#include <cmath>
#include <string>

namespace nr::test {

/// A number as part of a case's name (letters, digits and '_' only): 10.5 gives "10_5", -3 "Minus3".
inline std::string caseNumber(double v) {
    std::string s = v < 0 ? "Minus" : "";
    v = std::fabs(v);
    double whole = std::floor(v);
    s += std::to_string(static_cast<long long>(whole));
    // Up to three decimals, trailing zeros dropped.
    long long frac = std::llround((v - whole) * 1000);
    if (frac > 0) {
        std::string f = std::to_string(frac);
        f.insert(0, 3 - f.size(), '0');
        while (f.back() == '0') f.pop_back();
        s += "_" + f;
    }
    return s;
}

}  // namespace nr::test
