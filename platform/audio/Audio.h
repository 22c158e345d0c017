#pragma once
// The run's sounds: the clips under the content folder's sounds/ (every .wav and .ogg, named
// by file name without extension), the mixer that plays them and the music that follows the
// scenes. Sounds are played by name; nothing is heard (and nothing traced) while the scene's
// AudioListener is off, which is how the Sound setting silences the game.
//
// Every sound played is a trace line {"kind": "sound", "name", "volume", "pitch"}; each
// change of music {"kind": "music", "name"}. Headless runs have no output device, decode
// nothing and mix nothing: they only keep the names and the trace.
//
// Rising series: playRising() raises the pitch by a semitone for each play that follows the
// previous one of the same name within kSeriesGap seconds (at most kSeriesSteps semitones),
// and starts again from the base pitch after a pause.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/audio/Mixer.h"
#include "platform/scene/Runtime.h"

namespace sf {

// Where the mixer's output goes on a real machine (the window's sound device).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

class Audio final : public RuntimeSystem {
public:
    static constexpr float kSeriesGap = 0.35f;
    static constexpr int kSeriesSteps = 8;
    static constexpr int kVoices = 16;

    explicit Audio(Runtime& rt);
    ~Audio() override;
    // The runtime's audio: the session's, or one made on first use.
    static Audio& of(Runtime& rt);

    // The folder whose sounds/ subfolder holds the clips (the content folder). Until set,
    // the runtime's content folder is used.
    void setContentDir(std::string dir);
    // A folder whose sounds/ is searched first: a sound of the same name there replaces the
    // content folder's (the session's overlay); "" for none.
    void setOverlayDir(std::string dir);

    // Plays `name` once. False when sound is off or there is no such sound.
    bool play(std::string_view name, float volume = 1.f, float pitch = 1.f);
    bool playRising(std::string_view name, float volume = 1.f);
    // Loops `name` as the music, cross-fading from the current music over fadeSeconds; an
    // empty name fades the music out.
    void playMusic(std::string_view name, float volume, float fadeSeconds);
    const std::string& musicName() const { return musicName_; }

    // Whether a sound of that name exists in the content folder.
    bool has(std::string_view name);
    // Whether the scene's listener lets sound through.
    bool soundOn() const;

    // With a device the clips are decoded and mixed; without one (headless) they are not.
    void setDevice(AudioDevice* device);
    Mixer& mixer() { return mixer_; }
    // Decodes a clip now (tests and the device); nullptr when missing or damaged.
    const SoundClip* clip(std::string_view name);

    int playCount() const { return playCount_; }

    // RuntimeSystem: follows the listener (mutes the mixer at once when it goes off).
    void endOfFrame() override;

private:
    void scan();

    Runtime* runtime_;
    std::string dir_;
    std::string overlay_;
    bool scanned_ = false;
    std::map<std::string, std::string, std::less<>> files_;  // name -> path
    std::map<std::string, std::unique_ptr<SoundClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> broken_;
    struct Series {
        double last = -1e9;
        int step = 0;
    };
    std::map<std::string, Series, std::less<>> series_;
    std::string musicName_;
    float musicVolume_ = 0;
    Mixer mixer_{kVoices};
    AudioDevice* device_ = nullptr;
    int playCount_ = 0;
};

// For GameSession's registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeAudio(Runtime& rt);
// SoundEffect and MusicPlayer.
void registerAudioTypes();

// Checks every file under dir/sounds: one line per missing, unreadable or damaged sound,
// appended to faults ("sounds/x.wav: damaged WAV file"). Also checks that each name in
// `required` has a file. A folder without sounds/ is silent content and passes.
void validateSounds(const std::string& contentDir, const std::vector<std::string>& required,
                    std::vector<std::string>& faults);

}  // namespace sf
