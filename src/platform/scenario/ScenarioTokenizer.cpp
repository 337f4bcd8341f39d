/*
 * Walks the line once from left to right with a single index, building one token per argument,
 * quoted or bare. An error clears the tokens gathered so far and returns at once, so the caller
 * gets tokens or a message, not a mix. Columns in messages count from 1.
 */
#include "platform/scenario/ScenarioTokenizer.h"

namespace nr {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

ScenarioLine tokenizeScenarioLine(std::string_view line) {
    ScenarioLine out;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // Tested just where an argument would begin: `a#b` stays one token, while `a #b` leaves
        // only `a`.
        if (line[i] == '#') break;
        ScenarioToken tok;
        if (line[i] == '"') {
            tok.quoted = true;
            const size_t open = i++;
            bool closed = false;
            while (i < n) {
                char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '\\') {
                    // The length test comes first, so a backslash that ends the line has no
                    // partner and becomes the error below.
                    if (i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        tok.text += line[i + 1];
                        i += 2;
                        continue;
                    }
                    out.error = "unknown escape at column " + std::to_string(i + 1) +
                                " (only \\\" and \\\\ are escapes)";
                    out.tokens.clear();
                    return out;
                }
                tok.text += c;
                ++i;
            }
            if (!closed) {
                out.error = "the quote opened at column " + std::to_string(open + 1) + " is not closed";
                out.tokens.clear();
                return out;
            }
            // i is already one past the quote, which as a 1-based column is the quote itself:
            // `"ab"c` gives i = 4 and reports column 4.
            if (i < n && !isBlank(line[i])) {
                out.error = "a blank must follow the closing quote at column " + std::to_string(i);
                out.tokens.clear();
                return out;
            }
        } else {
            while (i < n && !isBlank(line[i])) {
                if (line[i] == '"') {
                    out.error = "a quote inside an argument at column " + std::to_string(i + 1) +
                                " (quote the whole argument)";
                    out.tokens.clear();
                    return out;
                }
                tok.text += line[i++];
            }
        }
        // An empty pair of quotes gets here too and gives an empty token.
        out.tokens.push_back(std::move(tok));
    }
    return out;
}

}  // namespace nr
