/*
 * Hands the designer's settings to the runtime's Audio service: a sound effect when Play is called
 * or its object activates, a music track on activation. The strings in the describe functions are
 * the names that content files must use for these fields and operations.
 */
#include "platform/audio/SoundEffect.h"

#include "platform/audio/Audio.h"

namespace sf {

void SoundEffect::Play() {
    Audio& audio = Audio::of(runtime());
    // The rising call takes no pitch argument, so the pitch field has no effect while rising is
    // set.
    if (rising) audio.playRising(sound, volume);
    else audio.play(sound, volume, pitch);
}

void SoundEffect::onActivated() {
    if (playOnActivated) Play();
}

void SoundEffect::describe(TypeBuilder<SoundEffect>& t) {
    t.field<&SoundEffect::sound>("sound");
    t.field<&SoundEffect::volume>("volume");
    t.field<&SoundEffect::pitch>("pitch");
    t.field<&SoundEffect::rising>("rising");
    t.field<&SoundEffect::playOnActivated>("playOnActivated");
    t.operation<&SoundEffect::Play>("Play");
}

void MusicPlayer::onActivated() { Audio::of(runtime()).playMusic(music, volume, crossFade); }

void MusicPlayer::describe(TypeBuilder<MusicPlayer>& t) {
    t.field<&MusicPlayer::music>("music");
    t.field<&MusicPlayer::volume>("volume");
    t.field<&MusicPlayer::crossFade>("crossFade");
}

void registerAudioTypes() {
    typeOf<SoundEffect>();
    typeOf<MusicPlayer>();
}

}  // namespace sf
