// The desktop's speakers: the music and the three effects through SFML.
#include <AL/alc.h>

#include <cstdio>
#include <memory>

#include "asset_table.hpp"
#include "desktop.hpp"
#include "files.hpp"

namespace {

// sf::Music::play only starts the library's streaming thread, which decodes
// the first seconds of the piece before it starts the OpenAL source; the
// music's status says Playing meanwhile, but nothing is heard. On a busy
// machine that took longer than the rest of start-up, and the first menu
// frames came up in silence. So start-up waits for the source itself (not
// for a music that failed to open, which never streams, and not for long).
void waitUntilHeard(const sf::Music& music) {
    const sf::Clock waited;
    while (music.getStatus() == sf::SoundSource::Playing &&
           music.sf::SoundSource::getStatus() != sf::SoundSource::Playing &&
           waited.getElapsedTime() < sf::seconds(2.0f))
        sf::sleep(sf::milliseconds(1));
}

// Only a plain file is read: a named pipe in a sound's place would hold the
// decoder, and so the game, for ever.
template <typename Loadable, typename Load>
void loadIfPlain(const std::string& path, Loadable& into, Load load) {
    if (isPlainFile(path))
        (into.*load)(path);
    else
        std::fprintf(stderr, "vantrel: %s is not a file that can be read\n", path.c_str());
}

}  // namespace

void startAudio(Desktop& desktop) {
    // The output is opened once, here, after the pictures: SFML opens it with
    // its first audio object and closes it with its last. Without one, SFML
    // would try again for every object that asks for a sound format, each
    // try repeating the audio library's complaints, and every object would
    // then report its failed OpenAL calls; and the music's thread would spin
    // at full speed. So the game asks once, through an object that makes no
    // OpenAL call, and with no output makes no sound object at all.
    auto probe = std::make_unique<AudioOutputHold>();
    desktop.audioAvailable = alcGetCurrentContext() != nullptr;
    if (!desktop.audioAvailable) {
        probe.reset();
        std::fprintf(stderr, "vantrel: no audio output: playing without sound\n");
        return;
    }
    // Made while the probe still holds the output open, so it is not opened twice.
    desktop.audio = std::make_unique<DesktopAudio>();
    probe.reset();
    DesktopAudio& audio = *desktop.audio;

    loadIfPlain(assetPath(desktop.dataDir, assetFile(AssetRole::music)), audio.backgroundMusic,
                &sf::Music::openFromFile);
    audio.backgroundMusic.play();
    audio.backgroundMusic.setLoop(true);
    waitUntilHeard(audio.backgroundMusic);

    loadIfPlain(assetPath(desktop.dataDir, effectFile(Effect::point)), audio.pointBuffer,
                &sf::SoundBuffer::loadFromFile);
    loadIfPlain(assetPath(desktop.dataDir, effectFile(Effect::hit)), audio.hitBuffer,
                &sf::SoundBuffer::loadFromFile);
    loadIfPlain(assetPath(desktop.dataDir, effectFile(Effect::flip)), audio.flipBuffer,
                &sf::SoundBuffer::loadFromFile);
    audio.hitSound.setBuffer(audio.hitBuffer);
    audio.pointSound.setBuffer(audio.pointBuffer);
    audio.flipSound.setBuffer(audio.flipBuffer);
}

void playFrame(Desktop& desktop, const Frame& frame) {
    if (!desktop.audio) return;
    DesktopAudio& audio = *desktop.audio;
    // The volumes as the settings left them, put on the speakers when they
    // change; a new volume takes effect at once, on a sounding effect too.
    if (frame.sfxVolume != desktop.sfxVolume) {
        desktop.sfxVolume = frame.sfxVolume;
        audio.flipSound.setVolume(frame.sfxVolume);
        audio.pointSound.setVolume(frame.sfxVolume);
        audio.hitSound.setVolume(frame.sfxVolume);
    }
    if (frame.musicVolume != desktop.musicVolume) {
        desktop.musicVolume = frame.musicVolume;
        audio.backgroundMusic.setVolume(frame.musicVolume);
    }
    for (Effect effect : frame.sounds) {
        switch (effect) {
            case Effect::flip:
                audio.flipSound.play();
                break;
            case Effect::point:
                audio.pointSound.play();
                break;
            case Effect::hit:
                audio.hitSound.play();
                break;
        }
    }
}

bool musicPlaying(const Desktop& desktop) {
    return desktop.audio && desktop.audio->backgroundMusic.getStatus() == sf::SoundSource::Playing;
}
