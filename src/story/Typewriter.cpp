#include "story/Typewriter.h"

#include "platform/Engine.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace nr {

namespace {
int64_t stepUs(int64_t step, float secondsPerChar) {
    // A pace slower than this never comes due; saturating keeps the sums below from overflowing.
    constexpr double kNeverUs = 1e18;
    double us = step == 0 ? 0.0 : double(step) * double(secondsPerChar) * 1e6;
    return us < kNeverUs ? std::llround(us) : int64_t(kNeverUs);
}
}  // namespace

size_t Typewriter::sequenceLength(const std::string& s, size_t pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    size_t len = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 1;
    if (pos + len > s.size()) return 1;
    for (size_t i = 1; i < len; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 1;
    return len;
}

Routine Typewriter::type(Weak<Text> label, std::string line, float secondsPerChar) {
    if (!(secondsPerChar > 0)) secondsPerChar = 0;
    const int64_t startUs = gameTime().gameUs();
    int64_t step = 0;
    // Microseconds from now until step s is due.
    auto leftUntil = [&](int64_t s) { return startUs + stepUs(s, secondsPerChar) - gameTime().gameUs(); };
    for (size_t pos = 0; pos < line.size();) {
        size_t len = sequenceLength(line, pos);
        int units = len == 4 ? 2 : 1;  // a 4-byte sequence is a surrogate pair in 16-bit units
        for (int u = 0; u < units; ++u, ++step) {
            if (int64_t left = leftUntil(step); left > 0) co_await wait(double(left) * 1e-6);
            if (!label || label->destroyed()) co_return;
            if (u == 0) label->text.append(line, pos, len);
        }
        pos += len;
    }
    if (int64_t left = leftUntil(step); left > 0) co_await wait(double(left) * 1e-6);
}

}  // namespace nr
