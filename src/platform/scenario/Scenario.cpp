/*
 * Refuses unusable time options before any file runs, then has one ScenarioRunner play the files
 * in order and turns the tally they share into the exit code.
 */
#include "platform/scenario/Scenario.h"

#include "platform/scenario/ScenarioRunner.h"

#include <iostream>

namespace nr {

int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    // The negated comparison also refuses NaN, for which `fixedDt <= 0` would be false.
    if (!(options.fixedDt > 0) || options.fixedDt > 1) {
        // Frames that advance no time would make every wait endless.
        out << "ERROR: the frame time must be above 0 and at most 1 s (--fixed-dt " << options.fixedDt
            << ")\n";
        return 1;
    }
    if (!(options.timeLimit > 0)) {
        out << "ERROR: the time limit must be above 0 s (--time-limit " << options.timeLimit << ")\n";
        return 1;
    }
    ScenarioTally tally;
    ScenarioRunner runner(options, out, tally);
    for (const std::string& f : files) runner.runFile(f);
    out << tally.passed << " passed, " << tally.failed << " failed\n";
    out.flush();
    return tally.failed == 0 ? 0 : 1;
}

}  // namespace nr
