// Bytes as the settings store's file: opened as a launch opens it (judged, moved aside when damaged),
// then read, listed and written once.
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder for the whole run, on a memory file system where there is one: each input is a file.
    static const std::string dir = [] {
        nr::console().setEcho(false);
        std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string t = base + "/nr-fuzz-settings-XXXXXX";
        if (!mkdtemp(t.data())) abort();
        return t;
    }();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    {
        std::ofstream out(dir + "/settings.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    nr::console().clearRecord();
    {
        nr::SettingsStore store(dir);
        (void)store.list();
        (void)store.getInt("levels");
        if (!store.setInt("Coins", int(size))) return 0;
        // What was stored reads back, in this store and in the next one opened.
        if (store.getInt("Coins") != int(size)) abort();
    }
    nr::SettingsStore again(dir);
    if (again.getInt("Coins") != int(size)) abort();
    return 0;
}
