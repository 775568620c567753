// Sound. See sound.hpp.
#include "sound.hpp"

#include <AL/alc.h>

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
    // SFML opens the audio output when its first audio object is made (the
    // game's are members of Game, made before start-up runs). Without an
    // output, SFML 2.5's music thread spins at full speed and floods standard
    // error with errors, so the game then stays silent and asks nothing of
    // OpenAL: no play, no volume.
    game.audioAvailable = alcGetCurrentContext() != nullptr;

    game.backgroundMusic.openFromFile(assetPath(game, "background.ogg"));
    if (game.audioAvailable) {
        game.backgroundMusic.play();
        game.backgroundMusic.setLoop(true);
        waitUntilHeard(game.backgroundMusic);
    }

    game.pointBuffer.loadFromFile(assetPath(game, "sfx_point.ogg"));
    game.hitBuffer.loadFromFile(assetPath(game, "sfx_hit.ogg"));
    game.flipBuffer.loadFromFile(assetPath(game, "sfx_flip.ogg"));
    if (game.audioAvailable) {
        game.hitSound.setBuffer(game.hitBuffer);
        game.pointSound.setBuffer(game.pointBuffer);
        game.flipSound.setBuffer(game.flipBuffer);
    }
}

void playEffect(Game& game, Effect effect) {
    game.log.sounds.push_back(effect);
    if (!game.audioAvailable) return;
    switch (effect) {
        case Effect::flip:
            game.flipSound.play();
            break;
        case Effect::point:
            game.pointSound.play();
            break;
        case Effect::hit:
            game.hitSound.play();
            break;
    }
}

void applyVolumes(Game& game) {
    game.sfxVolume = volumeForLevel(game.sfxLevel);
    game.musicVolume = volumeForLevel(game.musicLevel);
    if (!game.audioAvailable) return;
    game.flipSound.setVolume(game.sfxVolume);
    game.pointSound.setVolume(game.sfxVolume);
    game.hitSound.setVolume(game.sfxVolume);
    game.backgroundMusic.setVolume(game.musicVolume);
}
