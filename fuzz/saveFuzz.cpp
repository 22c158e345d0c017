// Fuzzes the save opener: any bytes as prefs.db open as a save, are moved aside for a fresh
// one, or leave the store in memory; a save that opens takes a write and lists its entries.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sf_fuzz_save_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "prefs.db").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string message;
    auto store = sf::PreferenceStore::openFile(path, &message);
    store->setInt("Score", 5);
    store->setFloat("speedUpgrade", 1.5f);
    (void)store->entries();
    return 0;
}
