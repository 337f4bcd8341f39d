/*
 * Turns SDL's zero for success into true, and logs a warning with SDL's reason otherwise.
 */
#include "platform/window/UrlOpener.h"

#include "platform/services/Console.h"

#include <SDL.h>

namespace nr {

bool openUrlOnDesktop(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    logWarning("advert: the desktop could not open {}: {}", url, SDL_GetError());
    return false;
}

}  // namespace nr
