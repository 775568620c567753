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

#include "difficulty.hpp"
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

// The keys as bits, in the one layout every user shares: a recording keeps
// a step's keys so (docs/recording.md), and a replay script's key names stand
// for them. Escape and the window's close request are events, not keys: a
// script names them beside the keys, and a sample carries them as `quit`.
namespace key {
constexpr std::uint16_t space = 1 << 0;
constexpr std::uint16_t mouse = 1 << 1;
constexpr std::uint16_t pad = 1 << 2;
constexpr std::uint16_t enter = 1 << 3;
constexpr std::uint16_t backSpace = 1 << 4;
constexpr std::uint16_t left = 1 << 5;
constexpr std::uint16_t right = 1 << 6;
constexpr std::uint16_t up = 1 << 7;
constexpr std::uint16_t down = 1 << 8;
constexpr std::uint16_t escape = 1 << 9;
constexpr std::uint16_t close = 1 << 10;
constexpr std::uint16_t events = escape | close;
}  // namespace key

inline std::uint16_t keyBits(const Keys& k) {
    return static_cast<std::uint16_t>(
        (k.space ? key::space : 0) | (k.mouse ? key::mouse : 0) | (k.pad ? key::pad : 0) |
        (k.enter ? key::enter : 0) | (k.backSpace ? key::backSpace : 0) | (k.left ? key::left : 0) |
        (k.right ? key::right : 0) | (k.up ? key::up : 0) | (k.down ? key::down : 0));
}

// The keys those bits hold; the events' bits are no keys and are left out.
inline Keys keysFromBits(std::uint16_t bits) {
    Keys k;
    k.space = bits & key::space;
    k.mouse = bits & key::mouse;
    k.pad = bits & key::pad;
    k.enter = bits & key::enter;
    k.backSpace = bits & key::backSpace;
    k.left = bits & key::left;
    k.right = bits & key::right;
    k.up = bits & key::up;
    k.down = bits & key::down;
    return k;
}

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
    std::int16_t driftSpeedCaps[3]{difficultyFigures[0].driftSpeedCap,
                                   difficultyFigures[1].driftSpeedCap,
                                   difficultyFigures[2].driftSpeedCap};
    std::int32_t score{0};
    std::int32_t bestScores[3]{0, 0, 0};
    float driftAccels[3]{difficultyFigures[0].driftAccel, difficultyFigures[1].driftAccel,
                         difficultyFigures[2].driftAccel};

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

// The phase a displayed picture belongs to, as the player sees it.
enum class Phase : std::uint8_t { startup, menu, settings, run, death };

// The phase the state is in: told from the loop's flags here alone. At the
// top of a frame of the loop it is never `death`, and a press would start a
// run in any phase but `run`.
inline Phase phaseOf(const GameState& game) {
    if (game.iteration < 0) return Phase::startup;
    if (game.inDeathSequence) return Phase::death;
    if (!game.waitingToStart) return Phase::run;
    return game.inMainMenu ? Phase::menu : Phase::settings;
}

// "startup", "menu", "settings", "run" or "death", as the trace says it.
inline const char* phaseName(Phase phase) {
    constexpr const char* names[] = {"startup", "menu", "settings", "run", "death"};
    return names[static_cast<int>(phase)];
}
inline const char* phaseName(const GameState& game) { return phaseName(phaseOf(game)); }
