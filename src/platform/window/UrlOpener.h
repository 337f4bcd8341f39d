#pragma once
// The desktop's handler for web addresses, for the advert service in a window: SDL's URL opener, which
// hands the address to the desktop (xdg-open on Linux) as one argument, with no shell in between.

#include <string>

namespace nr {

/// Opens `url` with the desktop's handler; false when none could be started.
bool openUrlOnDesktop(const std::string& url);

}  // namespace nr
