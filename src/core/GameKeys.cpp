/*
 * Passes typed keys to the engine's settings store; the coin functions build on read and write.
 */
#include "core/GameKeys.h"

#include "platform/Engine.h"
#include "platform/services/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace nr::keys {

int read(const Key& key) {
    return Engine::current().settings().getInt(std::string(key.name), key.defaultValue);
}

int readInRange(const Key& key) {
    return key.clamp(read(key));
}

void write(const Key& key, int value) {
    Engine::current().settings().setInt(std::string(key.name), value);
}

int coinBalance() {
    return std::max(0, read(Coins));
}

int addCoins(int amount) {
    // The sum is made in 64 bits so it cannot overflow before the clamp: balance 50 with amount
    // -80 gives 0.
    int64_t next = std::clamp<int64_t>(int64_t(coinBalance()) + amount, 0, INT_MAX);
    write(Coins, int(next));
    return int(next);
}

}  // namespace nr::keys
