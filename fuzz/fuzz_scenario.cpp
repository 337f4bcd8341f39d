// Scenario text through what reads it before anything runs: lines into words, paths, numbers, ranges,
// field names.
#include "platform/scenario/ScenarioError.h"
#include "platform/scenario/ScenarioPath.h"
#include "platform/scenario/ScenarioTokenizer.h"
#include "platform/scenario/ScenarioValues.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A ScenarioError is an accepted answer to bad text; any other exception escapes and ends the run
// as a finding. The tokenizer is called outside the try blocks, so it may not throw at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    // The bound is inclusive so that an empty input, or the empty line after a final newline, is
    // tokenized too: "a\n" gives "a" and then "".
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        nr::ScenarioLine line = nr::tokenizeScenarioLine(raw);
        for (const nr::ScenarioToken& t : line.tokens) {
            // Separate try blocks let every parser see the token even when an earlier one refuses
            // it.
            try {
                nr::ScenarioPath::parse(t.text);
            } catch (const nr::ScenarioError&) {
            }
            try {
                nr::parseExpectedNumber(t, "value");
            } catch (const nr::ScenarioError&) {
            }
            try {
                nr::parseIntArg(t, "count");
            } catch (const nr::ScenarioError&) {
            }
            try {
                nr::parseFieldName(t);
            } catch (const nr::ScenarioError&) {
            }
        }
    }
    return 0;
}
