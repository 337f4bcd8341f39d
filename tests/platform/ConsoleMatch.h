#pragma once
// Console checks that do not depend on the exact wording around the names a line must carry.

#include "platform/services/Console.h"

#include <initializer_list>
#include <string_view>

namespace nr::test {

/// True when one recorded console line contains every part.
inline bool logged(std::initializer_list<std::string_view> parts) {
    for (const ConsoleLine& l : console().lines()) {
        bool all = true;
        for (std::string_view p : parts) all = all && l.text.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

}  // namespace nr::test
