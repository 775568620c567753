// Screens: every text on screen (string, size, colour, place), the score
// display, the draw lists of the menus, and the settings screen with its
// keys. Texts are made once at start-up and only change as listed here.
//
// Each text is described once, in the table in screens.cpp, under the name
// the state uses; drawing, tracing and warming a text all go through it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene.hpp"

struct GameState;
struct Keys;
class FrameBuilder;

// Start-up: `loadingText` alone, before anything else is loaded.
void createLoadingText(GameState& game);
// Start-up: the other 21 texts, in their order of creation.
void createTexts(GameState& game);

// The outline every text is drawn with, under its fill, so that its edges
// read on any part of the scene: of near-black and near-white the one that
// stands out more from the fill (dark round white, yellow, green and red,
// light round black and blue, so a settings row keeps one outline whichever
// of its two colours it shows), as opaque as the fill (a hidden fill hides
// its outline too), and thicker for larger texts: a pixel for every 32 of
// the size, whole, at least 2 and at most 3 (2 for the 64 to 72 of the
// hints and rows, 3 for the titles, scores and labels). Made from the fill and the size alone, so
// the state holds nothing more than the rules' own values.
struct TextOutline {
    Color color;
    float thickness;
};
TextOutline textOutline(const Text& text);

// Draws one of the game's texts under its name.
void drawText(const GameState& game, const Text& text, FrameBuilder& out);

// Top of every frame: the text shows last frame's string, then the string
// is rebuilt, so a point shows two frames after it was scored.
void refreshScoreText(GameState& game);

// The menu keys are spaced by real time, tested against the sample taken at
// the top of the frame: Return needs more than a tenth of a second since the
// last menu key, BackSpace and the arrows more than a fifth. (The browser's
// buttons hold a tapped key until then.)
constexpr std::int64_t enterSpacingUs = 100000;
constexpr std::int64_t settingsKeySpacingUs = 200000;

// The main menu's Return test: more than 0.1 s since the last menu key.
void mainMenuStep(GameState& game, const Keys& keys, std::int64_t nowUs);
void drawMainMenuTexts(const GameState& game, FrameBuilder& out);
// The settings screen: BackSpace, the row handler, the values applied, the texts.
void settingsStep(GameState& game, const Keys& keys, std::int64_t nowUs, FrameBuilder& out);

// The settings rows' values, as one value the handlers can step.
struct SettingsRows {
    std::int16_t selectedRow;
    std::int16_t difficultyChoice;
    std::int16_t sfxLevel;
    std::int16_t musicLevel;
};
// Runs the handler of the row selected now with the keys held; returns
// whether anything was taken (the change flag).
bool handleSettingsRow(SettingsRows& rows, const Keys& keys);

// Every text by its name, in the order of creation ("bestScoreTexts[0]", ...).
std::vector<std::pair<const char*, const Text*>> namedTexts(const GameState& game);

// Every string a text can take in the game (each text's own, the settings
// rows' values, the difficulty names, both hints), and the characters a
// score can show: what a back-end lays out ahead so no frame waits for a glyph.
std::vector<std::pair<const Text*, std::string>> everyTextString(const GameState& game);
