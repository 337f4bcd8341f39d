// One scene file through the loader, as check-content and the game's boot read it (nothing goes live).
#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<nr::Engine> engine = [] {
        nr::console().setEcho(false);
        nr::EngineOptions o;
        o.headless = true;
        o.mute = true;
        return std::make_unique<nr::Engine>(o);
    }();
    nr::console().clearRecord();
    nr::SceneLoadOptions options;
    options.goLive = false;
    nr::SceneLoad load = nr::SceneFile::loadString(
        *engine, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", options);
    (void)load;
    return 0;
}
