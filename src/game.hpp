// The game's one aggregate: every object and state variable the game keeps,
// with the small types they are made of. Nothing here does anything; the
// units that act on the game (shell, flight, screens, scores, sound,
// pictures) include this, and this includes none of them, so the game's
// code depends one way: down to here, and from here only to the seam and
// the obstacle field.
//
// Members are declared in the order start-up creates them, so they are built
// in that order and destroyed in reverse: sounds go before their buffers,
// sprites before their textures, texts before the font.
#pragma once

#include <SFML/Audio.hpp>
#include <SFML/Audio/AlResource.hpp>
#include <SFML/Graphics.hpp>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "field.hpp"
#include "platform.hpp"
#include "scorefile.hpp"

using Difficulty = std::int16_t;

enum class Effect { flip, point, hit };

// A part of a screen-sized picture, drawn with its own blending. The
// backdrop and the overlay are drawn by parts; see pictures.cpp for why.
struct PicturePart {
    sf::Sprite sprite;
    sf::BlendMode blend;
};

// What went into the picture being drawn, for whoever watches the displays:
// the names of the things drawn since the last clear, and the effects
// started since the last display. Cleared by the shell after each display.
struct PictureLog {
    std::vector<const char*> draws;
    std::vector<Effect> sounds;
};

// Holds the audio output open: SFML opens it when the first of its audio
// objects is made and closes it when the last one goes, and this one makes
// no OpenAL call of its own, so it can ask whether there is an output at all.
struct AudioOutputHold : sf::AlResource {};

// The sound objects, members in the order start-up makes them: the output
// first and gone last, buffers before the sounds that play them, so each
// sound goes before its buffer.
struct GameAudio {
    AudioOutputHold output;
    sf::Music backgroundMusic;
    sf::SoundBuffer pointBuffer;
    sf::SoundBuffer hitBuffer;
    sf::SoundBuffer flipBuffer;
    sf::Sound pointSound;
    sf::Sound flipSound;
    sf::Sound hitSound;
};

struct Game {
    explicit Game(Platform& platform_)
        : platform(platform_), animClock(platform_), menuKeyClock(platform_) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;

    // Where the assets and the score file are (see places.hpp).
    std::string dataDir{"data"};
    std::string scoreFile{defaultScoreFilePath};
    // Full screen at 1920 x 1080 unless the command line asks for a window.
    sf::VideoMode windowMode{1920, 1080, 32};
    sf::Uint32 windowStyle{sf::Style::Fullscreen};

    // Plain values, before any window exists.
    std::string scoreString{"0"};
    std::string bestScoreLines[3];
    std::string hintString{"Click enter to get into options"};
    std::int16_t driftSpeedCaps[3]{8, 8, 9};
    std::int32_t score{0};
    std::int32_t bestScores[3]{0, 0, 0};
    float driftAccels[3]{1.0f, 0.8f, 0.5f};

    // The window and what the loading screen needs, then the score file's probe.
    sf::RenderWindow window;
    sf::View gameView;
    sf::Font font;
    sf::Text loadingText;
    sf::Image iconImage;
    std::ifstream scoreFileProbe;

    // The other texts, in the order the screens create them.
    sf::Text signatureText;
    sf::Text youDiedText;
    sf::Text newHighScoreText;
    sf::Text scoreText;
    sf::Text difficultyText;
    sf::Text bestScoreTexts[3];
    sf::Text hintText;
    sf::Text difficultyOptionText;
    sf::Text sfxOptionText;
    sf::Text musicOptionText;
    sf::Text settingsTitleText;
    sf::Text playText;
    sf::Text useSpaceText;
    sf::Text mouseButtonText;
    sf::Text arrowsHintText;
    sf::Text highscoresTitleText;
    sf::Text bestScoreLabels[3];

    // The pictures: backdrop and overlay (drawn by their parts), the craft.
    sf::Texture craftTexture;
    sf::Texture backdropTexture;
    sf::Texture overlayTexture;
    sf::Sprite backdropSprite;
    sf::Sprite overlaySprite;
    PicturePart backdropPart;
    std::vector<PicturePart> overlayParts;
    bool groundOpaque{false};  // the field's ground picture is opaque all over
    sf::IntRect craftFrames[2];
    sf::Sprite craft;

    // The music and the effects (see GameAudio), made once the pictures
    // are in; none when there is no audio output.
    std::unique_ptr<GameAudio> audio;

    // The samples taken at the top of every frame, and the clocks behind them.
    sf::FloatRect craftBounds;
    SeamClock animClock;
    SeamClock menuKeyClock;
    sf::Time animElapsed;
    sf::Time menuKeyElapsed;

    // Replaced after every death.
    std::unique_ptr<ObstacleField> field;

    // The frame loop's state variables.
    bool waitingToStart{true};
    bool inMainMenu{true};
    bool pressLatch{false};
    bool facingLeft{false};
    std::int16_t tilt{0};
    float driftSpeed{2.0f};
    Difficulty difficulty{1};
    std::int16_t difficultyChoice{1};
    std::int16_t selectedRow{0};
    std::int16_t sfxLevel{4};
    std::int16_t musicLevel{4};
    bool bestScoresChanged{true};
    // No value until the first run ends: the death sequence sets it before
    // anything reads it.
    std::optional<bool> newHighScore;

    // The sound unit's view of the audio output: whether OpenAL came up, and
    // the volumes last given to the effects and the music.
    bool audioAvailable{false};
    float sfxVolume{100.0f};
    float musicVolume{100.0f};

    // Not game state: what an observer of the loop needs to name a picture.
    std::int64_t iteration{-1};         // -1 during start-up
    bool inDeathSequence{false};        // the fall passes and the final picture
    std::string craftImage;             // file last loaded into craftTexture
    std::int64_t bestScoreTextsSet{0};  // strings given to the bestScoreTexts
    PictureLog log;
};

// The path of one of the game's asset files.
inline std::string assetPath(const Game& game, const char* name) {
    return game.dataDir + "/" + name;
}

// The phase a displayed picture belongs to: "startup", "menu", "settings",
// "run" or "death".
inline const char* phaseName(const Game& game) {
    if (game.iteration < 0) return "startup";
    if (game.inDeathSequence) return "death";
    if (!game.waitingToStart) return "run";
    return game.inMainMenu ? "menu" : "settings";
}
