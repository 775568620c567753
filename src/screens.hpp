// Screens: every text on screen (string, size, colour, place), the score
// display, the draw lists of the menus, and the settings screen with its
// keys. Texts are made once at start-up and only change as listed here.
//
// Each text is described once, in the table in screens.cpp, under the name
// the game's objects use; drawing, tracing and warming a text all go
// through that table.
#pragma once

#include <SFML/Graphics/Text.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Game;
struct Input;

// Start-up: `loadingText` alone, before anything else is loaded.
void createLoadingText(Game& game);
// Start-up: the other 21 texts, in their order of creation.
void createTexts(Game& game);

// Start-up, while the loading screen shows: renders every glyph that any
// text can show later (each string it can take, the digits and "-" of the
// scores) at that text's size and style, so no frame waits for one.
void warmUpGlyphs(Game& game);

// Draws one of the game's texts, logged under its name.
void drawText(Game& game, const sf::Text& text);

// Top of every frame: the text shows last frame's string, then the string
// is rebuilt, so a point shows two frames after it was scored.
void refreshScoreText(Game& game);

// The main menu's Return test: more than 0.1 s since the last menu key.
void mainMenuStep(Game& game, const Input& input);
void drawMainMenuTexts(Game& game);
// The settings screen: BackSpace, the row handler, the values applied, the texts.
void settingsStep(Game& game, const Input& input);

// The settings rows' values, as one value the handlers can step.
struct SettingsRows {
    std::int16_t selectedRow;
    std::int16_t difficultyChoice;
    std::int16_t sfxLevel;
    std::int16_t musicLevel;
};
// Runs the handler of the row selected now with the keys held; returns
// whether anything was taken (the change flag).
bool handleSettingsRow(SettingsRows& rows, const Input& input);

// Every text by its name, in the order of creation ("bestScoreTexts[0]", ...).
std::vector<std::pair<std::string, const sf::Text*>> namedTexts(const Game& game);
