// Cost of the store's game-facing operations. The file store writes to a temporary folder
// under $TMPDIR (or /tmp): numbers depend on that file system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/PreferenceStore.h"

namespace {

// Passed to Iterations(), so the library runs this count instead of calibrating one. Divided over
// 64 keys, each key is visited 1562 or 1563 times.
constexpr int kOps = 100000;
constexpr int kKeys = 64;  // a realistic number of distinct preferences

// Built before the timed loop and destroyed after it, so making the folder, the key strings and
// the cleanup stay out of the measured time.
class ScratchSave {
public:
    ScratchSave() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sf_store_bench_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy
        // of the pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) dir_ = buf.data();
        std::string message;
        store_ = sf::PreferenceStore::openFile(dir_ + "/prefs.db", &message);
        if (!store_->isPersistent()) std::fprintf(stderr, "bench: %s\n", message.c_str());
        for (int i = 0; i < kKeys; ++i) keys_.push_back("shop.shelf." + std::to_string(i) + ".stock");
    }
    ~ScratchSave() {
        // The store goes first, so it no longer uses the file when the folder is removed.
        store_.reset();
        // With an error code, a failed removal is reported through ec rather than thrown from the
        // destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // Must not be called after closeStore(), which leaves the pointer null.
    sf::PreferenceStore& store() { return *store_; }
    // The game holds its save exclusively, so benchmarks that open it again close it first.
    void closeStore() { store_.reset(); }
    std::string path() const { return dir_ + "/prefs.db"; }
    // Indices wrap, so key(64) is key(0). i must not be negative: the remainder would be negative
    // too, and the cast would turn it into a huge index.
    const std::string& key(int i) const { return keys_[static_cast<size_t>(i % kKeys)]; }

private:
    std::string dir_;
    std::unique_ptr<sf::PreferenceStore> store_;
    std::vector<std::string> keys_;
};

void report(benchmark::State& state) {
    // One iteration is one store operation, so the reported items per second are operations per
    // second.
    state.SetItemsProcessed(state.iterations());
}

void BM_FileSetInt(benchmark::State& state) {
    ScratchSave save;
    int32_t i = 0;
    for (auto _ : state) {
        save.store().setInt(save.key(i), i);  // every value differs, so every set is written
        ++i;
    }
    report(state);
}
BENCHMARK(BM_FileSetInt)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

void BM_FileSetFloat(benchmark::State& state) {
    ScratchSave save;
    int32_t i = 0;
    for (auto _ : state) {
        // Quarter steps are exact in a float over this range. One key's successive values lie 64 *
        // 0.25 = 16 apart, so no set repeats the stored value.
        save.store().setFloat(save.key(i), static_cast<float>(i) * 0.25f);
        ++i;
    }
    report(state);
}
BENCHMARK(BM_FileSetFloat)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

void BM_FileSetIntUnchanged(benchmark::State& state) {
    ScratchSave save;
    // Stores the value beforehand, so even the first timed set of each key finds it unchanged.
    for (int k = 0; k < kKeys; ++k) save.store().setInt(save.key(k), 7);
    int32_t i = 0;
    for (auto _ : state) save.store().setInt(save.key(i++), 7);  // already on disk: no write
    report(state);
}
BENCHMARK(BM_FileSetIntUnchanged)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

void BM_FileGetInt(benchmark::State& state) {
    ScratchSave save;
    for (int k = 0; k < kKeys; ++k) save.store().setInt(save.key(k), k);
    int32_t i = 0, sum = 0;
    for (auto _ : state) {
        // The sum keeps the reads from being optimised away. With values 0 to 63 it ends near 3.1
        // million, well inside int32_t.
        sum += save.store().getInt(save.key(i++));
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}
BENCHMARK(BM_FileGetInt)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

void BM_MemorySetInt(benchmark::State& state) {
    auto store = sf::PreferenceStore::inMemory();
    // Names are built up front, and match those of ScratchSave, so string building is not timed
    // and the result compares with BM_FileSetInt.
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back("shop.shelf." + std::to_string(k) + ".stock");
    int32_t i = 0;
    for (auto _ : state) {
        store->setInt(keys[static_cast<size_t>(i % kKeys)], i);
        ++i;
    }
    report(state);
}
BENCHMARK(BM_MemorySetInt)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

void BM_FileOpen(benchmark::State& state) {
    ScratchSave save;
    for (int k = 0; k < kKeys; ++k) save.store().setInt(save.key(k), k);
    save.closeStore();
    const std::string path = save.path();
    for (auto _ : state) {
        std::string message;
        // The store is destroyed at the end of each iteration, so closing is timed along with
        // opening, and the next open finds the file released.
        auto s = sf::PreferenceStore::openFile(path, &message);
        if (!message.empty()) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(s.get());
    }
    report(state);
}
BENCHMARK(BM_FileOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
