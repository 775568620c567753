// Screens. See screens.hpp.
#include "screens.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "builder.hpp"
#include "game.hpp"
#include "sound.hpp"

namespace {

// One text of the game: its name, where it lives, and how start-up makes it.
// Hand-placed values, odd ones included (66, 721, 611, 823, 834).
struct TextLayout {
    // The member's own spelling, such as "playText" or "bestScoreTexts[0]"; drawText passes it on
    // as the name of the draw.
    const char* name;
    // The text is the member `single`, or element `index` of the member `array`.
    Text GameState::*single;
    // Just one of `single` and `array` is set and the other is null; textOf decides by `single`,
    // and `index` counts only with `array`.
    Text (GameState::*array)[3];
    int index;
    const char* string;
    unsigned int size;
    Color color;
    float x, y;
    bool bold;
};

// Both hints are named because the table, the two menu steps and everyTextString must all use the
// same words.
const char* const mainMenuHint = "Click enter to get into options";
const char* const settingsHint = "Click BACKSPACE to return to the main menu";

// Each macro fills the first four fields of a row: TEXT(playText) gives "playText",
// &GameState::playText, nullptr, 0. The order must follow TextLayout's fields.
#define TEXT(member) #member, &GameState::member, nullptr, 0
#define TEXT_OF(array, index) #array "[" #index "]", nullptr, &GameState::array, index

// In the order of creation; loadingText first, as it is made before all else.
const TextLayout textLayouts[] = {
    {TEXT(loadingText), "Loading...", 64, colors::white, 850, 540, false},
    {TEXT(signatureText), "MORLYTE", 64, colors::white, 1705, 1010, false},
    {TEXT(youDiedText), "You died", 128, colors::red, 720, 420, false},
    {TEXT(newHighScoreText), "NEW HIGH SCORE", 66, colors::yellow, 721, 512, false},
    {TEXT(scoreText), "", 96, colors::white, 920, -20, true},
    {TEXT(difficultyText), "Medium", 96, colors::yellow, 640, -20, false},
    {TEXT_OF(bestScoreTexts, 0), "", 96, colors::white, 900, 280, false},
    {TEXT_OF(bestScoreTexts, 1), "", 96, colors::white, 900, 360, false},
    {TEXT_OF(bestScoreTexts, 2), "", 96, colors::white, 900, 440, false},
    {TEXT(hintText), mainMenuHint, 64, colors::white, 5, 1010, false},
    {TEXT(difficultyOptionText), "Difficulty", 64, colors::blue, 820, 340, false},
    {TEXT(sfxOptionText), "SFX 100%", 64, colors::black, 834, 400, false},
    {TEXT(musicOptionText), "Music 100%", 64, colors::black, 823, 460, false},
    {TEXT(settingsTitleText), "SETTINGS", 96, colors::white, 774, 260, false},
    {TEXT(playText), "PLAY!", 128, colors::white, 820, 720, false},
    {TEXT(useSpaceText), "Use space or", 72, colors::black, 740, 650, false},
    {TEXT(mouseButtonText), "mouse button to", 72, colors::black, 700, 710, false},
    {TEXT(arrowsHintText), "Use arrows to change options", 72, colors::white, 500, 780, false},
    {TEXT(highscoresTitleText), "Highscores", 128, colors::white, 675, 150, false},
    {TEXT_OF(bestScoreLabels, 0), "EASY:", 96, colors::green, 700, 280, false},
    {TEXT_OF(bestScoreLabels, 1), "MEDIUM:", 96, colors::yellow, 611, 360, false},
    {TEXT_OF(bestScoreLabels, 2), "HARD:", 96, colors::red, 700, 440, false},
};

#undef TEXT
#undef TEXT_OF

// A template so that one lookup serves both kinds of caller: a const game gives a const Text&, a
// mutable one a Text& that makeText can write through.
template <typename G>
auto& textOf(G& game, const TextLayout& layout) {
    return layout.single ? game.*layout.single : (game.*layout.array)[layout.index];
}

// Indexed by sfxLevel and musicLevel, 0 to 4, a quarter of the volume per level; handleSettingsRow
// keeps the levels in that range.
const char* const sfxRowTexts[5] = {"SFX 0%", "SFX 25%", "SFX 50%", "SFX 75%", "SFX 100%"};
const char* const musicRowTexts[5] = {"Music 0%", "Music 25%", "Music 50%", "Music 75%",
                                      "Music 100%"};

void makeText(GameState& game, const TextLayout& layout) {
    Text& text = textOf(game, layout);
    text.string = layout.string;
    text.size = layout.size;
    text.color = layout.color;
    text.position = {layout.x, layout.y};
    text.bold = layout.bold;
}

// Draws in the order of the list. The pointers must lead to the texts of `game` itself, as
// drawText finds a name by address.
void drawTexts(const GameState& game, std::initializer_list<const Text*> texts, FrameBuilder& out) {
    for (const Text* text : texts) drawText(game, *text, out);
}

// The rows' values put in effect: the highlighted row, the difficulty and its
// text, the volumes and their texts.
void applySettings(GameState& game) {
    // The order here is the meaning of selectedRow, 0 difficulty, 1 effects, 2 music, and must
    // match the cases of handleSettingsRow.
    Text* rowTexts[3] = {&game.difficultyOptionText, &game.sfxOptionText, &game.musicOptionText};
    for (int row = 0; row < 3; ++row)
        rowTexts[row]->color = row == game.selectedRow ? colors::blue : colors::black;

    game.difficultyText.string = difficultyFigures[game.difficultyChoice].name;
    game.difficultyText.color = difficultyFigures[game.difficultyChoice].color;
    game.difficulty = game.difficultyChoice;

    applyVolumes(game);
    game.sfxOptionText.string = sfxRowTexts[game.sfxLevel];
    game.musicOptionText.string = musicRowTexts[game.musicLevel];
}

}  // namespace

// Colour and weight are left as the Text has them; on a fresh Text those are white and not bold,
// which is also what the table's row says.
void createLoadingText(GameState& game) {
    // Made before the font's other texts, and never given a colour.
    const TextLayout& loading = textLayouts[0];
    Text& text = textOf(game, loading);
    text.string = loading.string;
    text.size = loading.size;
    text.position = {loading.x, loading.y};
}

void createTexts(GameState& game) {
    // Starts at 1 because row 0 is loadingText, which createLoadingText makes; the table's first
    // row must therefore stay that text.
    for (std::size_t i = 1; i < std::size(textLayouts); ++i) makeText(game, textLayouts[i]);
}

namespace {

// WCAG's relative luminance of an 8-bit sRGB colour, and the contrast of two.
double luminance(Color c) {
    auto linear = [](std::uint8_t channel) {
        const double v = channel / 255.0;
        // The sRGB curve is straight near black and a power above it: channel 10 (0.039) takes the
        // straight part, 11 (0.043) the power.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Color x, Color y) {
    const double a = luminance(x), b = luminance(y);
    // The lighter goes on top, so the order of the arguments does not matter and the result runs
    // from 1 to 21 (white with black: 1.05 / 0.05). The 0.05 also keeps black from dividing by
    // zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr Color darkOutline{16, 16, 20, 255};
constexpr Color lightOutline{240, 240, 236, 255};

}  // namespace

// Takes whichever outline stands out more from the fill, the dark one on a tie. Red text gets the
// dark outline (about 4.7 against 3.5), blue the light one (about 7.5 against 2.2). The fill's
// alpha is copied, so both are equally transparent. Thickness is a 32nd of the size, held to 2 or
// 3: size 64 gives 2, 96 gives 3, and 128 gives 4, cut to 3.
TextOutline textOutline(const Text& text) {
    Color color = contrast(text.color, darkOutline) >= contrast(text.color, lightOutline)
                      ? darkOutline
                      : lightOutline;
    color.a = text.color.a;
    // Whole pixels, so the outline's edge falls where the fill's does.
    const float thickness =
        std::clamp(std::round(static_cast<float>(text.size) / 32.0f), 2.0f, 3.0f);
    return {color, thickness};
}

// The name is found by the text's address, not its content, so a copy of one of the game's texts
// is drawn under the plain name "text".
void drawText(const GameState& game, const Text& text, FrameBuilder& out) {
    for (const TextLayout& layout : textLayouts)
        if (&textOf(game, layout) == &text) return out.text(layout.name, text);
    out.text("text", text);
}

// The order matters: the text takes the string the last call prepared, and only then is the string
// made anew. When the score goes from 4 to 5, this call still shows "4" and the next one "5".
void refreshScoreText(GameState& game) {
    game.scoreText.string = game.scoreString;
    game.scoreString = std::to_string(game.score);
}

void mainMenuStep(GameState& game, const Keys& keys, std::int64_t nowUs) {
    // The elapsed time must be strictly above the spacing. Restarting the clock makes the next
    // menu key wait its turn, on the settings screen too.
    if (keys.enter && game.menuKeyElapsedUs > enterSpacingUs) {
        game.menuKeyClockStartUs = nowUs;
        game.hintString = settingsHint;
        game.hintText.string = game.hintString;
        game.inMainMenu = false;
    }
}

void drawMainMenuTexts(const GameState& game, FrameBuilder& out) {
    drawTexts(game,
              {&game.hintText, &game.playText, &game.useSpaceText, &game.mouseButtonText,
               &game.highscoresTitleText, &game.bestScoreLabels[0], &game.bestScoreLabels[1],
               &game.bestScoreLabels[2], &game.bestScoreTexts[0], &game.bestScoreTexts[1],
               &game.bestScoreTexts[2]},
              out);
}

// Works on the caller's copy of the rows and returns whether any key was taken. Values stop at
// their ends without wrapping, and a key refused there is no change: Right alone at level 4
// returns false.
bool handleSettingsRow(SettingsRows& rows, const Keys& keys) {
    // Each test sees the values as the tests before it left them, so Right
    // and Left together raise and lower (and still count as a change), and a
    // vertical move does not change which row Left and Right act on.
    bool changed = false;
    switch (rows.selectedRow) {
        case 0:
            if (keys.down) rows.selectedRow = 1, changed = true;
            if (rows.difficultyChoice < 2 && keys.right) ++rows.difficultyChoice, changed = true;
            if (rows.difficultyChoice > 0 && keys.left) --rows.difficultyChoice, changed = true;
            break;
        case 1: {
            // Remembers Up because the row has already moved when Down is tested: Up and Down
            // together go to 0 and back to 1, while Down alone goes to 2.
            const bool upTaken = keys.up;
            if (upTaken) rows.selectedRow = 0, changed = true;
            if (keys.down) rows.selectedRow = upTaken ? 1 : 2, changed = true;
            if (rows.sfxLevel < 4 && keys.right) ++rows.sfxLevel, changed = true;
            if (rows.sfxLevel > 0 && keys.left) --rows.sfxLevel, changed = true;
            break;
        }
        case 2:
            if (keys.up) rows.selectedRow = 1, changed = true;
            if (rows.musicLevel < 4 && keys.right) ++rows.musicLevel, changed = true;
            if (rows.musicLevel > 0 && keys.left) --rows.musicLevel, changed = true;
            break;
        // A row outside 0 to 2 takes no key, so nothing is written back.
        default:
            break;
    }
    return changed;
}

void settingsStep(GameState& game, const Keys& keys, std::int64_t nowUs, FrameBuilder& out) {
    // Only the clock's start is reset here, not menuKeyElapsedUs, so the test below still passes
    // in this step and an arrow pressed with Backspace is taken as well.
    if (keys.backSpace && game.menuKeyElapsedUs > settingsKeySpacingUs) {
        game.menuKeyClockStartUs = nowUs;
        game.hintString = mainMenuHint;
        game.hintText.string = game.hintString;
        game.inMainMenu = true;
    }
    if (game.menuKeyElapsedUs > settingsKeySpacingUs) {
        // A copy in the order of SettingsRows' fields; the game sees the new values only if a key
        // was taken.
        SettingsRows rows{game.selectedRow, game.difficultyChoice, game.sfxLevel, game.musicLevel};
        if (handleSettingsRow(rows, keys)) {
            // Every accepted key restarts the clock; a handler takes a key
            // exactly when it sets the change flag.
            game.menuKeyClockStartUs = nowUs;
            game.selectedRow = rows.selectedRow;
            game.difficultyChoice = rows.difficultyChoice;
            game.sfxLevel = rows.sfxLevel;
            game.musicLevel = rows.musicLevel;
            applySettings(game);
        }
    }
    // Drawn even in the step that returns to the main menu, so that picture shows the settings
    // with the main menu's hint.
    drawTexts(game,
              {&game.settingsTitleText, &game.sfxOptionText, &game.difficultyOptionText,
               &game.musicOptionText, &game.hintText, &game.arrowsHintText},
              out);
}

// In the table's order. The pointers lead into `game`, so they hold only as long as that state
// stays where it is.
std::vector<std::pair<const char*, const Text*>> namedTexts(const GameState& game) {
    std::vector<std::pair<const char*, const Text*>> texts;
    for (const TextLayout& layout : textLayouts)
        texts.emplace_back(layout.name, &textOf(game, layout));
    return texts;
}

// Pairs each text with the strings the game's own code can give it, so a text may come several
// times, and some pairs repeat: the table already holds mainMenuHint and "SFX 100%".
std::vector<std::pair<const Text*, std::string>> everyTextString(const GameState& game) {
    std::vector<std::pair<const Text*, std::string>> all;
    for (const TextLayout& layout : textLayouts)
        all.emplace_back(&textOf(game, layout), layout.string);
    // Stands for any number by its characters, since std::to_string of an integer uses no others.
    const std::string numbers = "0123456789-";
    all.emplace_back(&game.scoreText, numbers);
    for (const Text& text : game.bestScoreTexts) all.emplace_back(&text, numbers);
    for (const DifficultyFigures& d : difficultyFigures)
        all.emplace_back(&game.difficultyText, d.name);
    for (const char* row : sfxRowTexts) all.emplace_back(&game.sfxOptionText, row);
    for (const char* row : musicRowTexts) all.emplace_back(&game.musicOptionText, row);
    all.emplace_back(&game.hintText, mainMenuHint);
    all.emplace_back(&game.hintText, settingsHint);
    return all;
}
