/*
 * Resolves sound names to files, decodes them on demand and hands the clips to the mixer. The
 * folders are scanned on the first lookup and again after a folder change, while decoded clips and
 * the names that failed to decode stay cached. A play passes the listener and the name index
 * first, and reaches the decoder and the mixer only while a device is set; the play count and the
 * trace are kept without one too. Music is remembered by name, so that a device set later can
 * start it.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/audio/SoundEffect.h"
#include "platform/camera/AudioListener.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/RuntimeService.h"

namespace sf {

namespace fs = std::filesystem;

namespace {
bool isSoundFile(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".wav" || ext == ".ogg";
}
}  // namespace

Audio::Audio(Runtime& rt) : runtime_(&rt) {}
// The mixer holds raw pointers into clips_, so it lets go of them before the samples are freed.
Audio::~Audio() { mixer_.clear(); }

Audio& Audio::of(Runtime& rt) { return serviceOf<Audio>(rt); }

void Audio::setContentDir(std::string dir) {
    dir_ = std::move(dir);
    scanned_ = false;
}

void Audio::setOverlayDir(std::string dir) {
    overlay_ = std::move(dir);
    scanned_ = false;
}

void Audio::scan() {
    if (scanned_) return;
    // Set before the work, so a missing folder is not searched again on each lookup.
    scanned_ = true;
    files_.clear();
    if (dir_.empty())
        if (auto* lib = dynamic_cast<ContentLibrary*>(runtime_->sceneSource())) {
            dir_ = lib->contentDir();
            overlay_ = lib->overlayDir();
        }
    // The overlay first: a name it has is not taken again from the content folder.
    for (const std::string& base : {overlay_, dir_.empty() ? std::string("content") : dir_}) {
        if (base.empty()) continue;
        std::error_code ec;
        // With the error_code overloads a missing sounds folder ends the loop instead of throwing.
        for (fs::directory_iterator it(fs::path(base) / "sounds", ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || !isSoundFile(it->path())) continue;
            // emplace keeps the path found first. With x.wav and x.ogg in one folder, the one the
            // directory lists first gets the name.
            files_.emplace(it->path().stem().string(), it->path().string());
        }
    }
}

bool Audio::has(std::string_view name) {
    scan();
    return files_.find(name) != files_.end();
}

bool Audio::soundOn() const { return AudioListener::soundOutputEnabled(*runtime_); }

// The pointer stays valid as long as this object: clips are held by unique_ptr and are not erased,
// so the mixer may keep it while the map grows.
const SoundClip* Audio::clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (broken_.count(name)) return nullptr;
    scan();
    auto f = files_.find(name);
    if (f == files_.end()) return nullptr;
    auto c = std::make_unique<SoundClip>();
    std::string error;
    if (!loadSoundFile(f->second, *c, error)) {
        // Reported once; the validator names it before any run.
        std::fprintf(stderr, "%s: %s\n", f->second.c_str(), error.c_str());
        // Later calls stop at the broken_ check, without decoding or reporting the file again.
        broken_.insert(std::string(name));
        return nullptr;
    }
    return clips_.emplace(std::string(name), std::move(c)).first->second.get();
}

bool Audio::play(std::string_view name, float volume, float pitch) {
    if (!soundOn() || !has(name)) return false;
    if (device_) {
        const SoundClip* c = clip(name);
        if (!c) return false;
        mixer_.play(c, volume, pitch);
    }
    ++playCount_;
    Trace& trace = runtime_->trace();
    // Rounded to three decimals: a semitone's pitch of 1.05946 is traced as 1.059.
    if (trace.enabled())
        trace.record("sound", {{"name", std::string(name)},
                               {"volume", std::round(double(volume) * 1000) / 1000},
                               {"pitch", std::round(double(pitch) * 1000) / 1000}});
    return true;
}

bool Audio::playRising(std::string_view name, float volume) {
    auto it = series_.find(name);
    if (it == series_.end()) it = series_.emplace(std::string(name), Series{}).first;
    Series& s = it->second;
    const double now = runtime_->time();
    // Plays at 0, 0.2 and 0.4 s get steps 0, 1 and 2, the last at pitch 2^(2/12), about 1.122. One
    // at 1.0 s comes 0.6 s later, past the gap, and is back at step 0. The initial last of -1e9
    // makes a first play start there too.
    s.step = (now - s.last <= kSeriesGap) ? std::min(s.step + 1, kSeriesSteps) : 0;
    s.last = now;
    return play(name, volume, std::pow(2.f, float(s.step) / 12.f));
}

void Audio::playMusic(std::string_view name, float volume, float fadeSeconds) {
    if (name == musicName_ && volume == musicVolume_) return;
    // Compared before musicName_ is overwritten; a change of volume alone reaches the mixer but
    // adds no trace line.
    const bool changed = name != musicName_;
    musicName_ = std::string(name);
    musicVolume_ = volume;
    if (device_) mixer_.playMusic(name.empty() ? nullptr : clip(name), volume, fadeSeconds);
    Trace& trace = runtime_->trace();
    if (changed && trace.enabled()) trace.record("music", {{"name", musicName_}});
}

void Audio::setDevice(AudioDevice* device) {
    device_ = device;
    // musicName_ survives the removal of a device, so the next device starts the same music from
    // its beginning.
    if (!device_) {
        mixer_.clear();
        return;
    }
    // The music chosen before the device came is started now.
    if (!musicName_.empty()) mixer_.playMusic(clip(musicName_), musicVolume_, 0.5f);
    mixer_.setMuted(!soundOn());
}

void Audio::endOfFrame() {
    if (device_) mixer_.setMuted(!soundOn());
}

std::unique_ptr<RuntimeSystem> makeAudio(Runtime& rt) { return std::make_unique<Audio>(rt); }

void validateSounds(const std::string& contentDir, const std::vector<std::string>& required,
                    std::vector<std::string>& faults) {
    std::error_code ec;
    const fs::path folder = fs::path(contentDir) / "sounds";
    // A content folder without sounds (the runtime's demo, a test's) is a silent game.
    if (!fs::is_directory(folder, ec)) return;
    std::set<std::string> names;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isSoundFile(it->path())) files.push_back(it->path());
    // Directory order is unspecified; sorting gives the faults a repeatable order.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        SoundClip clip;
        std::string error;
        const std::string shown = "sounds/" + p.filename().string();
        if (!loadSoundFile(p.string(), clip, error)) faults.push_back(shown + ": " + error);
        else names.insert(p.stem().string());
    }
    // A required sound whose file exists but is damaged already has its own line above, so it is
    // not reported as missing as well.
    for (const std::string& n : required)
        if (!names.count(n) && std::none_of(files.begin(), files.end(), [&](const fs::path& p) { return p.stem() == n; }))
            faults.push_back("sounds/" + n + ".wav: missing (the game plays it by name)");
}

}  // namespace sf
