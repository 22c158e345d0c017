/*
 * Keeps the runtime's list of active listeners up to date through the activation hooks and answers
 * queries from it. Its front entry is the listener that has been active longest, and sound output
 * is on exactly while the list is not empty.
 */
#include "platform/camera/AudioListener.h"

#include "platform/camera/detail/ActiveList.h"

namespace sf {

namespace {
using Listeners = detail::ActiveList<AudioListener>;
}

AudioListener::~AudioListener() { Listeners::remove(this); }
void AudioListener::onActivated() { Listeners::add(this); }
void AudioListener::onDeactivated() { Listeners::remove(this); }

AudioListener* AudioListener::active(const Runtime& rt) {
    const auto& listeners = Listeners::items(rt);
    return listeners.empty() ? nullptr : listeners.front();
}

bool AudioListener::soundOutputEnabled(const Runtime& rt) { return active(rt) != nullptr; }

void AudioListener::describe(TypeBuilder<AudioListener>& t) { t.operation<&AudioListener::SetEnabled>("SetEnabled"); }

}  // namespace sf
