#pragma once
// The typewriter of the dialogue and the loading texts: one character of a line every few seconds of
// game time, appended to whatever the label already shows.

#include "platform/scene/Weak.h"
#include "platform/time/Routine.h"

#include <string>

namespace nr {

class Text;

class Typewriter {
  public:
    /// Types `line` (UTF-8) into `label`: character k of the line (counted in 16-bit units from 0) at
    /// k * `secondsPerChar` after the start, the first one at once; the routine ends one more step after
    /// the last. A character outside the 16-bit range takes two steps and shows whole at the first.
    /// Times are kept from the start, so a step shorter than a frame still types at the right rate. A
    /// label destroyed meanwhile ends it.
    static Routine type(Weak<Text> label, std::string line, float secondsPerChar);

    /// Byte length of the UTF-8 sequence starting at `pos` (1 for a byte that starts none).
    static size_t sequenceLength(const std::string& s, size_t pos);
};

}  // namespace nr
