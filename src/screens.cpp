// Screens. See screens.hpp.
#include "screens.hpp"

#include <sstream>

#include "game.hpp"
#include "pictures.hpp"
#include "sound.hpp"

namespace {

// One text of the game: its name, where it lives, and how start-up makes it.
// Hand-placed values, odd ones included (66, 721, 611, 823, 834).
struct TextLayout {
    const char* name;
    // The text is the member `single`, or element `index` of the member `array`.
    sf::Text Game::*single;
    // Exactly one of `single` and `array` is non-null in each entry; textOf tests `single` and
    // otherwise goes to `array`.
    sf::Text (Game::*array)[3];
    int index;
    const char* string;
    unsigned int size;
    sf::Color color;
    float x, y;
    sf::Uint32 style;
};

const char* const mainMenuHint = "Click enter to get into options";
const char* const settingsHint = "Click BACKSPACE to return to the main menu";

// These fill the first four fields of an entry, with the name spelled from the member itself.
// TEXT_OF(bestScoreTexts, 1) gives "bestScoreTexts[1]", a null `single`, &Game::bestScoreTexts and
// 1.
#define TEXT(member) #member, &Game::member, nullptr, 0
#define TEXT_OF(array, index) #array "[" #index "]", nullptr, &Game::array, index

// In the order of creation; loadingText first, as it is made before all else.
const TextLayout textLayouts[] = {
    {TEXT(loadingText), "Loading...", 64, sf::Color::White, 850, 540, sf::Text::Regular},
    {TEXT(signatureText), "MORLYTE", 64, sf::Color::White, 1705, 1010, sf::Text::Regular},
    {TEXT(youDiedText), "You died", 128, sf::Color::Red, 720, 420, sf::Text::Regular},
    {TEXT(newHighScoreText), "NEW HIGH SCORE", 66, sf::Color::Yellow, 721, 512, sf::Text::Regular},
    {TEXT(scoreText), "", 96, sf::Color::White, 920, -20, sf::Text::Bold},
    {TEXT(difficultyText), "Medium", 96, sf::Color::Yellow, 640, -20, sf::Text::Regular},
    {TEXT_OF(bestScoreTexts, 0), "", 96, sf::Color::White, 900, 280, sf::Text::Regular},
    {TEXT_OF(bestScoreTexts, 1), "", 96, sf::Color::White, 900, 360, sf::Text::Regular},
    {TEXT_OF(bestScoreTexts, 2), "", 96, sf::Color::White, 900, 440, sf::Text::Regular},
    {TEXT(hintText), mainMenuHint, 64, sf::Color::White, 5, 1010, sf::Text::Regular},
    {TEXT(difficultyOptionText), "Difficulty", 64, sf::Color::Blue, 820, 340, sf::Text::Regular},
    {TEXT(sfxOptionText), "SFX 100%", 64, sf::Color::Black, 834, 400, sf::Text::Regular},
    {TEXT(musicOptionText), "Music 100%", 64, sf::Color::Black, 823, 460, sf::Text::Regular},
    {TEXT(settingsTitleText), "SETTINGS", 96, sf::Color::White, 774, 260, sf::Text::Regular},
    {TEXT(playText), "PLAY!", 128, sf::Color::White, 820, 720, sf::Text::Regular},
    {TEXT(useSpaceText), "Use space or", 72, sf::Color::Black, 740, 650, sf::Text::Regular},
    {TEXT(mouseButtonText), "mouse button to", 72, sf::Color::Black, 700, 710, sf::Text::Regular},
    {TEXT(arrowsHintText), "Use arrows to change options", 72, sf::Color::White, 500, 780,
     sf::Text::Regular},
    {TEXT(highscoresTitleText), "Highscores", 128, sf::Color::White, 675, 150, sf::Text::Regular},
    {TEXT_OF(bestScoreLabels, 0), "EASY:", 96, sf::Color::Green, 700, 280, sf::Text::Regular},
    {TEXT_OF(bestScoreLabels, 1), "MEDIUM:", 96, sf::Color::Yellow, 611, 360, sf::Text::Regular},
    {TEXT_OF(bestScoreLabels, 2), "HARD:", 96, sf::Color::Red, 700, 440, sf::Text::Regular},
};

#undef TEXT
#undef TEXT_OF

// A template so that a const Game gives a const text, as namedTexts needs, while makeText gets one
// it can change.
template <typename G>
auto& textOf(G& game, const TextLayout& layout) {
    // The result refers to the text inside `game`, not to a copy; drawText compares its address.
    // The parentheses are needed because [] binds tighter than .*.
    return layout.single ? game.*layout.single : (game.*layout.array)[layout.index];
}

const char* const difficultyNames[3] = {"EASY", "MEDiUm", "HARD"};
const sf::Color difficultyColors[3] = {sf::Color::Green, sf::Color::Yellow, sf::Color::Red};
// Indexed by the volume level, 0 to 4, in the same steps as volumeForLevel: level 3 reads 75% and
// plays at 75.
const char* const sfxRowTexts[5] = {"SFX 0%", "SFX 25%", "SFX 50%", "SFX 75%", "SFX 100%"};
const char* const musicRowTexts[5] = {"Music 0%", "Music 25%", "Music 50%", "Music 75%",
                                      "Music 100%"};

// The menu keys are spaced by real time, tested against the sample taken at
// the top of the frame: Return needs more than a tenth of a second since the
// last menu key, BackSpace and the arrows more than a fifth.
const sf::Time enterSpacing = sf::seconds(0.1f);
const sf::Time settingsKeySpacing = sf::seconds(0.2f);

void makeText(Game& game, const TextLayout& layout) {
    sf::Text& text = textOf(game, layout);
    // SFML keeps a pointer to the font, so `game.font` must outlive the texts.
    text.setFont(game.font);
    text.setString(layout.string);
    text.setCharacterSize(layout.size);
    text.setFillColor(layout.color);
    text.setPosition(layout.x, layout.y);
    if (layout.style != sf::Text::Regular) text.setStyle(layout.style);
}

// Draws in list order, so a later text lies over an earlier one. The list holds pointers, so no
// text is copied.
void drawTexts(Game& game, std::initializer_list<const sf::Text*> texts) {
    for (const sf::Text* text : texts) drawText(game, *text);
}

// The rows' values put in effect: the highlighted row, the difficulty and its
// text, the volumes and their texts.
void applySettings(Game& game) {
    // In the order of the row numbers in handleSettingsRow: 0 difficulty, 1 SFX, 2 music.
    sf::Text* rowTexts[3] = {&game.difficultyOptionText, &game.sfxOptionText,
                             &game.musicOptionText};
    // All three rows are coloured each time, which also turns the row just left back to black.
    for (int row = 0; row < 3; ++row)
        rowTexts[row]->setFillColor(row == game.selectedRow ? sf::Color::Blue : sf::Color::Black);

    game.difficultyText.setString(difficultyNames[game.difficultyChoice]);
    game.difficultyText.setFillColor(difficultyColors[game.difficultyChoice]);
    // The choice becomes the difficulty in effect here; runs and their best scores go by
    // `difficulty`, not by `difficultyChoice`.
    game.difficulty = game.difficultyChoice;

    applyVolumes(game);
    game.sfxOptionText.setString(sfxRowTexts[game.sfxLevel]);
    game.musicOptionText.setString(musicRowTexts[game.musicLevel]);
}

}  // namespace

// Needs the font loaded and the loading text as entry 0 of the table. Colour and style are not
// set: a new sf::Text is already white and regular, as the entry asks.
void createLoadingText(Game& game) {
    const TextLayout& loading = textLayouts[0];
    sf::Text& text = textOf(game, loading);
    text.setFont(game.font);
    text.setString(loading.string);
    text.setCharacterSize(loading.size);
    text.setPosition(loading.x, loading.y);
}

// Starts at 1 because createLoadingText has made entry 0.
void createTexts(Game& game) {
    for (std::size_t i = 1; i < std::size(textLayouts); ++i) makeText(game, textLayouts[i]);
}

// The name is found by address, so the caller must pass the game's own text; a copy would match no
// entry and be logged as plain "text".
void drawText(Game& game, const sf::Text& text) {
    for (const TextLayout& layout : textLayouts)
        if (&textOf(game, layout) == &text) return drawItem(game, text, layout.name);
    drawItem(game, text, "text");
}

// SFML keeps rendered glyphs in the font by size and boldness, so a throwaway text with the same
// font, size and style fills the store the real text will use. Fonts must be set first, since the
// probe dereferences getFont().
void warmUpGlyphs(Game& game) {
    const auto warm = [](const sf::Text& like, const std::string& string) {
        sf::Text probe(string, *like.getFont(), like.getCharacterSize());
        probe.setStyle(like.getStyle());
        probe.getLocalBounds();  // lays the text out, and so asks the font for every glyph
    };
    for (const auto& named : namedTexts(game)) warm(*named.second, named.second->getString());
    const std::string numbers = "0123456789-";
    // Warmed apart from the best scores although both are size 96: this text is bold, and bold
    // glyphs are stored separately.
    warm(game.scoreText, numbers);
    for (const sf::Text& text : game.bestScoreTexts) warm(text, numbers);
    for (const char* name : difficultyNames) warm(game.difficultyText, name);
    for (const char* row : sfxRowTexts) warm(game.sfxOptionText, row);
    for (const char* row : musicRowTexts) warm(game.musicOptionText, row);
    warm(game.hintText, mainMenuHint);
    warm(game.hintText, settingsHint);
}

// The order makes the delay. If a run frame ends with the score going from 4 to 5, the next frame
// shows "4" and builds "5", and the one after shows "5".
void refreshScoreText(Game& game) {
    game.scoreText.setString(game.scoreString);
    std::ostringstream text;
    text << game.score;
    game.scoreString = text.str();
}

void mainMenuStep(Game& game, const Input& input) {
    if (input.enter && game.menuKeyElapsed > enterSpacing) {
        // Restarting the clock leaves the sample `menuKeyElapsed` as it was. The settings screen,
        // run later in this frame, still tests the old value: after 0.15 s it takes no key, after
        // 0.5 s it can take one at once.
        game.menuKeyClock.restart();
        game.hintString = settingsHint;
        game.hintText.setString(game.hintString);
        game.inMainMenu = false;
    }
}

void drawMainMenuTexts(Game& game) {
    drawTexts(game, {&game.hintText, &game.playText, &game.useSpaceText, &game.mouseButtonText,
                     &game.highscoresTitleText, &game.bestScoreLabels[0], &game.bestScoreLabels[1],
                     &game.bestScoreLabels[2], &game.bestScoreTexts[0], &game.bestScoreTexts[1],
                     &game.bestScoreTexts[2]});
}

// Works on plain values only, with no clock or text. Values that start in range stay there: the
// choice in 0 to 2, the levels in 0 to 4, with no wrapping at either end.
bool handleSettingsRow(SettingsRows& rows, const Input& input) {
    // Each test sees the values as the tests before it left them, so Right
    // and Left together raise and lower (and still count as a change), and a
    // vertical move does not change which row Left and Right act on.
    bool changed = false;
    switch (rows.selectedRow) {
        case 0:
            if (input.down) rows.selectedRow = 1, changed = true;
            // With both keys held, a choice of 0 goes to 1 and back to 0, yet counts as changed.
            // From 2, Right is refused and Left lowers it to 1.
            if (rows.difficultyChoice < 2 && input.right) ++rows.difficultyChoice, changed = true;
            if (rows.difficultyChoice > 0 && input.left) --rows.difficultyChoice, changed = true;
            break;
        case 1: {
            // Up and Down together cancel out: Up moves to row 0, and Down then moves from there
            // to row 1. Down alone goes to row 2.
            const bool upTaken = input.up;
            if (upTaken) rows.selectedRow = 0, changed = true;
            if (input.down) rows.selectedRow = upTaken ? 1 : 2, changed = true;
            if (rows.sfxLevel < 4 && input.right) ++rows.sfxLevel, changed = true;
            if (rows.sfxLevel > 0 && input.left) --rows.sfxLevel, changed = true;
            break;
        }
        case 2:
            if (input.up) rows.selectedRow = 1, changed = true;
            if (rows.musicLevel < 4 && input.right) ++rows.musicLevel, changed = true;
            if (rows.musicLevel > 0 && input.left) --rows.musicLevel, changed = true;
            break;
        // A row outside 0 to 2 takes no key and reports no change.
        default:
            break;
    }
    return changed;
}

void settingsStep(Game& game, const Input& input) {
    if (input.backSpace && game.menuKeyElapsed > settingsKeySpacing) {
        game.menuKeyClock.restart();
        game.hintString = mainMenuHint;
        game.hintText.setString(game.hintString);
        game.inMainMenu = true;
    }
    // Tests the same sample as BackSpace above, so a row key held along with it is also taken in
    // this frame.
    if (game.menuKeyElapsed > settingsKeySpacing) {
        // The initialisers follow the field order of SettingsRows; the fields share one type, so a
        // swapped pair would still compile.
        SettingsRows rows{game.selectedRow, game.difficultyChoice, game.sfxLevel, game.musicLevel};
        if (handleSettingsRow(rows, input)) {
            // Every accepted key restarts the clock; a handler takes a key
            // exactly when it sets the change flag.
            game.menuKeyClock.restart();
            game.selectedRow = rows.selectedRow;
            game.difficultyChoice = rows.difficultyChoice;
            game.sfxLevel = rows.sfxLevel;
            game.musicLevel = rows.musicLevel;
            // Comes after the values are stored, as it reads them from `game`, and before the
            // drawing, so this picture already shows them.
            applySettings(game);
        }
    }
    drawTexts(game, {&game.settingsTitleText, &game.sfxOptionText, &game.difficultyOptionText,
                     &game.musicOptionText, &game.hintText, &game.arrowsHintText});
}

// The pointers lead into `game` and hold only while it lives at the same place; the names are
// copies.
std::vector<std::pair<std::string, const sf::Text*>> namedTexts(const Game& game) {
    std::vector<std::pair<std::string, const sf::Text*>> texts;
    for (const TextLayout& layout : textLayouts)
        texts.emplace_back(layout.name, &textOf(game, layout));
    return texts;
}
