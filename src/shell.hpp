// Game shell: the seam to the machine, the one aggregate that holds every
// object and state variable of the game, start-up and the frame loop.
//
// Everything the game owns lives in `Game`, declared in the order start-up
// creates it, so members are built in that order and destroyed in reverse:
// sounds go before their buffers, sprites before their textures, texts
// before the font. The frame loop is written once; what stands behind
// `Platform` decides whether keys, events and time come from the machine
// (the game) or from a script (the replay tool and the tests).
#pragma once

#include "play.hpp"
#include "sound.hpp"

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Difficulty = std::int16_t;

// The seam. The game reads its input, events and time only through this and
// displays every picture through it, so a driver can stand in for the
// machine frame by frame. The real game's driver is in main.cpp.
class Platform {
public:
    virtual ~Platform() = default;

    virtual bool isKeyPressed(sf::Keyboard::Key key) = 0;
    virtual bool isLeftButtonPressed() = 0;
    virtual bool pollEvent(sf::RenderWindow& window, sf::Event& event) = 0;
    // Time since the driver started; both of the game's clocks read it.
    virtual sf::Time now() = 0;
    virtual void sleep(sf::Time duration) = 0;
    virtual void limitFrameRate(sf::RenderWindow& window, unsigned int framesPerSecond) = 0;
    virtual void display(sf::RenderWindow& window) = 0;
    // Told of every effect the game starts, whether or not it can be heard.
    virtual void effectStarted(Effect effect) { (void)effect; }
};

// sf::Clock's interface over the seam's time.
class SeamClock {
public:
    explicit SeamClock(Platform& platform) : platform_(&platform), startedAt_(platform.now()) {}
    sf::Time getElapsedTime() const { return platform_->now() - startedAt_; }
    sf::Time restart();

private:
    Platform* platform_;
    sf::Time startedAt_;
};

// One frame's sample of the keys and the button. Taken once per iteration,
// right after the window's events are drained; the mechanics read this and
// never the devices.
struct Input {
    bool space = false;
    bool mouse = false;
    bool enter = false;
    bool backSpace = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;

    // A press is Space or, when Space is up, the left mouse button.
    bool pressDown() const { return space || mouse; }
};

Input sampleInput(Platform& platform);

struct Game {
    explicit Game(Platform& platform);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;

    // Step 1: plain values, before any window exists.
    std::string scoreString{"0"};
    std::string bestScoreLines[3];
    std::string hintString{"Click enter to get into options"};
    std::int16_t driftSpeedCaps[3]{8, 8, 9};
    std::int32_t score{0};
    std::int32_t bestScores[3]{0, 0, 0};
    float driftAccels[3]{1.0f, 0.8f, 0.5f};

    // Steps 2 to 10.
    sf::RenderWindow window;
    sf::View gameView;
    sf::Font font;
    sf::Text loadingText;
    sf::Image iconImage;
    std::ifstream scoreFileProbe;

    // Step 11: the other texts, in the order the screens create them.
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

    // Steps 12 to 15.
    sf::Texture craftTexture;
    sf::Texture backdropTexture;
    sf::Texture overlayTexture;
    sf::Sprite backdropSprite;
    sf::Sprite overlaySprite;
    // The software renderer's time goes on filling pixels, and these two
    // pictures cover the screen. The overlay is a frame round the shaft:
    // opaque at the sides, clear in the middle. So only the overlay's
    // columns that show anything are kept (packed side by side in
    // overlayTexture), the opaque ones drawn without blending, and only the
    // backdrop's columns that the overlay does not hide are drawn, without
    // blending where the backdrop is opaque. Each of these gives the very
    // pixels the whole pictures would; pictures of other shapes fall back
    // to being drawn whole, with default states.
    struct PicturePart {
        sf::Sprite sprite;
        sf::BlendMode blend;
    };
    PicturePart backdropPart;
    std::vector<PicturePart> overlayParts;
    sf::IntRect craftFrames[2];
    sf::Sprite craft;

    // Steps 16 and 17: buffers before sounds, so each buffer outlives its sound.
    sf::Music backgroundMusic;
    sf::SoundBuffer pointBuffer;
    sf::SoundBuffer hitBuffer;
    sf::SoundBuffer flipBuffer;
    sf::Sound pointSound;
    sf::Sound flipSound;
    sf::Sound hitSound;

    // Step 18.
    sf::FloatRect craftBounds;
    SeamClock animClock;
    SeamClock menuKeyClock;
    sf::Time animElapsed;
    sf::Time menuKeyElapsed;

    // Step 19: replaced after every death.
    std::unique_ptr<ObstacleField> field;

    // Step 23: the frame loop's state variables.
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
    std::int64_t iteration{-1};        // -1 during start-up
    bool inDeathSequence{false};       // the fall passes and the final picture
    std::string craftImage;            // file last loaded into craftTexture
    // When set, every draw call appends the name of what it drew.
    std::vector<const char*>* drawLog{nullptr};
};

// Every clear and draw of the game goes through here, with default render states.
void clearWindow(Game& game);
void drawItem(Game& game, const sf::Drawable& item, const char* name);

// The backdrop and the overlay as every picture draws them: by their parts
// (see Game::PicturePart), logged under the whole sprite's name.
void drawPart(Game& game, const Game::PicturePart& part, const sf::Sprite& whole);
void drawBackdrop(Game& game);
void drawOverlay(Game& game);

// Part of start-up and the loop that other units call.
void loadCraftPicture(Game& game, const char* path);

// Start-up in its fixed order; leaves the game on the main menu.
void startUp(Game& game);
// The frame loop, until the window is closed.
void runFrameLoop(Game& game);
// Both; what `main` and the replay tool run.
int runGame(Game& game);
