#pragma once
// The ears of the scene, usually on the main camera. The sound setting switches it with its
// enabled flag; the window's audio plays only while soundOutputEnabled() holds.
#include "platform/scene/Runtime.h"

namespace sf {

class AudioListener : public Component {
public:
    // An active, enabled listener exists in rt.
    static bool soundOutputEnabled(const Runtime& rt);
    // The first such listener (activation order), or nullptr.
    static AudioListener* active(const Runtime& rt);

    // For designer-wired calls (the sound toggle).
    void SetEnabled(bool on) { setEnabled(on); }

    void onActivated();
    void onDeactivated();
    ~AudioListener() override;

    static void describe(TypeBuilder<AudioListener>& t);
};

}  // namespace sf
