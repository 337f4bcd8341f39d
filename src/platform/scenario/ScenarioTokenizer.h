#pragma once
// Splitting one line of a scenario file into its arguments.
//
// Arguments are separated by blanks. An argument with blanks is written in double quotes, where `\"` and
// `\\` are the only escapes. A `#` at the start of an argument begins a comment up to the end of the
// line; inside an argument it is an ordinary character, so a path like `P/#4` needs no quotes.

#include <string>
#include <string_view>
#include <vector>

namespace nr {

struct ScenarioToken {
    std::string text;
    bool quoted = false;  // written in double quotes (a text, even when it looks like a number)
};

struct ScenarioLine {
    std::vector<ScenarioToken> tokens;
    /// Why the line cannot be split (an unclosed quote, an unknown escape); empty when it can.
    std::string error;
};

/// Splits one line; a blank or comment-only line gives no tokens.
ScenarioLine tokenizeScenarioLine(std::string_view line);

}  // namespace nr
