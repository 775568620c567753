// Sound. See sound.hpp.
#include "sound.hpp"

#include <AL/alc.h>

#include <cstdio>
#include <memory>

const char* effectName(Effect effect) {
    switch (effect) {
        case Effect::flip:
            return "flip";
        case Effect::point:
            return "point";
        case Effect::hit:
            return "hit";
    }
    return "?";
}

namespace {

// A volume step 0..4 as the percentage SFML takes: 0, 25, 50, 75, 100.
float volumeForLevel(std::int16_t level) { return 25.0f * static_cast<float>(level); }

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

}  // namespace

void startAudio(Game& game) {
    // The output is opened once, here, after the pictures: SFML opens it with
    // its first audio object and closes it with its last. Without one, SFML
    // would try again for every object that asks for a sound format, each
    // try repeating the audio library's complaints, and every object would
    // then report its failed OpenAL calls; and the music's thread would spin
    // at full speed. So the game asks once, through an object that makes no
    // OpenAL call, and with no output makes no sound object at all.
    auto probe = std::make_unique<AudioOutputHold>();
    game.audioAvailable = alcGetCurrentContext() != nullptr;
    if (!game.audioAvailable) {
        probe.reset();
        std::fprintf(stderr, "vantrel: no audio output: playing without sound\n");
        return;
    }
    // Made while the probe still holds the output open, so it is not opened twice.
    game.audio = std::make_unique<GameAudio>();
    probe.reset();
    GameAudio& audio = *game.audio;

    audio.backgroundMusic.openFromFile(assetPath(game, "background.ogg"));
    audio.backgroundMusic.play();
    audio.backgroundMusic.setLoop(true);
    waitUntilHeard(audio.backgroundMusic);

    audio.pointBuffer.loadFromFile(assetPath(game, "sfx_point.ogg"));
    audio.hitBuffer.loadFromFile(assetPath(game, "sfx_hit.ogg"));
    audio.flipBuffer.loadFromFile(assetPath(game, "sfx_flip.ogg"));
    audio.hitSound.setBuffer(audio.hitBuffer);
    audio.pointSound.setBuffer(audio.pointBuffer);
    audio.flipSound.setBuffer(audio.flipBuffer);
}

void playEffect(Game& game, Effect effect) {
    game.log.sounds.push_back(effect);
    if (!game.audio) return;
    switch (effect) {
        case Effect::flip:
            game.audio->flipSound.play();
            break;
        case Effect::point:
            game.audio->pointSound.play();
            break;
        case Effect::hit:
            game.audio->hitSound.play();
            break;
    }
}

void applyVolumes(Game& game) {
    game.sfxVolume = volumeForLevel(game.sfxLevel);
    game.musicVolume = volumeForLevel(game.musicLevel);
    if (!game.audio) return;
    game.audio->flipSound.setVolume(game.sfxVolume);
    game.audio->pointSound.setVolume(game.sfxVolume);
    game.audio->hitSound.setVolume(game.sfxVolume);
    game.audio->backgroundMusic.setVolume(game.musicVolume);
}
