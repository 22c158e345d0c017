#pragma once
// Designer-placed sounds. A SoundEffect plays its sound when an event list calls Play (a
// button, a zone's u_event, an animation event) or when its object becomes active; a
// MusicPlayer in a scene makes its music the one that loops while the scene is open.
#include <string>

#include "platform/scene/Component.h"

namespace sf {

class SoundEffect : public Component {
public:
    std::string sound;          // a file name under sounds/, without extension
    float volume = 1;           // [0, 1]
    float pitch = 1;            // [0.25, 4]
    bool rising = false;        // quick repeats climb in pitch (see Audio::playRising)
    bool playOnActivated = false;

    void Play();
    void onActivated();
    static void describe(TypeBuilder<SoundEffect>& t);
};

class MusicPlayer : public Component {
public:
    std::string music;
    float volume = 0.35f;
    float crossFade = 1.5f;  // seconds

    void onActivated();
    static void describe(TypeBuilder<MusicPlayer>& t);
};

}  // namespace sf
