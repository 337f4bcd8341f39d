// Writes "Coins" = FIRST, FIRST + 1, ... into the settings store in DIR for ever, printing each value
// once setInt has reported it stored. The kill test ends it with SIGKILL at a random moment.
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nr_settings_writer DIR FIRST\n");
        return 2;
    }
    nr::console().setEcho(false);
    nr::SettingsStore store(argv[1]);
    if (store.inMemory()) return 1;
    for (int v = std::atoi(argv[2]);; ++v) {
        if (!store.setInt("Coins", v)) return 1;
        std::printf("%d\n", v);
        std::fflush(stdout);
    }
}
