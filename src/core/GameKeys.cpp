#include "core/GameKeys.h"

#include "platform/Engine.h"
#include "platform/services/SettingsStore.h"

#include <string>

namespace nr::keys {

int read(const Key& key) {
    return Engine::current().settings().getInt(std::string(key.name));
}

void write(const Key& key, int value) {
    Engine::current().settings().setInt(std::string(key.name), value);
}

}  // namespace nr::keys
