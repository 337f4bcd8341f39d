#pragma once
// Start-up work (textures, pictures) spread over the machine's cores.

#include <functional>

namespace nr::render {

/// Calls fn(0) .. fn(count - 1), on several threads when there is more than one core; returns when
/// every call has returned. fn must be safe to call from any thread.
void parallelFor(int count, const std::function<void(int)>& fn);

}  // namespace nr::render
