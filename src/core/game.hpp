// The game's whole state as one plain value, and the sample of the outside
// world that one step reads. Nothing here does anything; the rules' units
// (shell, flight, screens, scores, sound) act on it.
//
// Everything the rules keep is here, so the state can be printed (the replay
// tool's trace), copied, compared and checksummed, and a session is nothing
// but its samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "field.hpp"
#include "random.hpp"
#include "scene.hpp"

using Difficulty = std::int16_t;

// The keys and buttons as they are at the top of a picture.
struct Keys {
    bool space = false;
    bool mouse = false;
    bool pad = false;  // any button of any game controller (or a tap, in a browser)
    bool enter = false;
    bool backSpace = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;

    // A press is Space or, when Space is up, the left mouse button or a
    // controller's button: they share one latch, so holding two is one press.
    bool pressDown() const { return space || mouse || pad; }
};

// The score file as a read of it gives its three lines: each line read, or
// nothing where the read did not reach it (that line keeps what it held).
struct ScoreFileRead {
    bool taken = false;  // the back-end read the file for this step
    std::optional<std::string> lines[3];
};

// Everything from outside that one step reads.
struct Sample {
    Keys keys;
    // The window's close request or Escape, taken from the window's events.
    // Read only by a step that begins a frame (see readsEvents).
    bool quit = false;
    // The back-end's clock, in microseconds: the animation tick and the
    // spacing of the menu keys are measured on it.
    std::int64_t nowUs = 0;
    // The score file, read just before this step when the step reads it
    // (see readsScoreFile).
    ScoreFileRead scoreFile;
    // Start-up's second step only: what the loading of the assets found.
    std::optional<AssetFacts> assets;
};

// What the next step is.
enum class Stage : std::uint8_t {
    loading,     // start-up's first picture: "Loading..."
    loaded,      // start-up's second picture, once the assets are in
    frame,       // an iteration of the frame loop
    deathFall,   // the next pass of the death fall
    deathFinal,  // the death's last picture, held for the pause
    deathMenu,   // the menu drawn over it once the pause is over
    ended,       // the window is closed: no more steps
};

struct GameState {
    // The values start-up makes first.
    std::string scoreString{"0"};
    std::string bestScoreLines[3];
    std::string hintString{"Click enter to get into options"};
    std::int16_t driftSpeedCaps[3]{8, 8, 9};
    std::int32_t score{0};
    std::int32_t bestScores[3]{0, 0, 0};
    float driftAccels[3]{1.0f, 0.8f, 0.5f};

    // Every text, in the order start-up creates them.
    Text loadingText;
    Text signatureText;
    Text youDiedText;
    Text newHighScoreText;
    Text scoreText;
    Text difficultyText;
    Text bestScoreTexts[3];
    Text hintText;
    Text difficultyOptionText;
    Text sfxOptionText;
    Text musicOptionText;
    Text settingsTitleText;
    Text playText;
    Text useSpaceText;
    Text mouseButtonText;
    Text arrowsHintText;
    Text highscoresTitleText;
    Text bestScoreLabels[3];

    // The pictures' sprites.
    Sprite backdropSprite;
    Sprite overlaySprite;
    IntRect craftFrames[2];
    Sprite craft;
    AssetFacts assets;

    // The samples taken at the top of every frame, and the clocks behind
    // them (each clock is the time it was last restarted).
    FloatRect craftBounds;
    std::int64_t animClockStartUs{0};
    std::int64_t menuKeyClockStartUs{0};
    std::int64_t animElapsedUs{0};
    std::int64_t menuKeyElapsedUs{0};

    // Replaced after every death; none before start-up has built it.
    std::optional<ObstacleField> field;
    // The gaps' generator before the first field takes it over.
    GapRandom random = GapRandom::seeded();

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

    // The speakers as the rules left them.
    bool musicStarted{false};
    float sfxVolume{100.0f};
    float musicVolume{100.0f};

    // Where the loop stands.
    Stage stage{Stage::loading};
    bool windowOpen{true};
    std::int64_t iteration{-1};   // -1 during start-up
    bool inDeathSequence{false};  // the fall passes and the final picture
    std::string craftImage;       // the craft's picture file last asked for
};

// The path of one of the game's asset files.
inline std::string assetPath(const std::string& dataDir, const char* name) {
    return dataDir + "/" + name;
}

// The phase a displayed picture belongs to: "startup", "menu", "settings",
// "run" or "death".
inline const char* phaseName(const GameState& game) {
    if (game.iteration < 0) return "startup";
    if (game.inDeathSequence) return "death";
    if (!game.waitingToStart) return "run";
    return game.inMainMenu ? "menu" : "settings";
}
