// Screens. See screens.hpp.
#include "screens.hpp"

#include "shell.hpp"
#include "sound.hpp"

#include <sstream>

namespace {

void makeText(sf::Text& text, const sf::Font& font, const char* string, unsigned int size,
              sf::Color color, float x, float y) {
    text.setFont(font);
    text.setString(string);
    text.setCharacterSize(size);
    text.setFillColor(color);
    text.setPosition(x, y);
}

const char* const mainMenuHint = "Click enter to get into options";
const char* const settingsHint = "Click BACKSPACE to return to the main menu";

const char* const difficultyNames[3] = {"EASY", "MEDiUm", "HARD"};
const sf::Color difficultyColors[3] = {sf::Color::Green, sf::Color::Yellow, sf::Color::Red};
const char* const sfxRowTexts[5] = {"SFX 0%", "SFX 25%", "SFX 50%", "SFX 75%", "SFX 100%"};
const char* const musicRowTexts[5] = {"Music 0%", "Music 25%", "Music 50%", "Music 75%",
                                      "Music 100%"};

// The menu keys are spaced by real time, tested against the sample taken at
// the top of the frame.
const sf::Time enterSpacing = sf::seconds(0.1f);
const sf::Time settingsKeySpacing = sf::seconds(0.2f);

}  // namespace

void createLoadingText(Game& game) {
    game.loadingText.setFont(game.font);
    game.loadingText.setString("Loading...");
    game.loadingText.setCharacterSize(64);
    game.loadingText.setPosition(850.0f, 540.0f);
}

void createTexts(Game& game) {
    const sf::Font& f = game.font;
    // Hand-placed values, odd ones included (66, 721, 611, 823, 834).
    makeText(game.signatureText, f, "MORLYTE", 64, sf::Color::White, 1705, 1010);
    makeText(game.youDiedText, f, "You died", 128, sf::Color::Red, 720, 420);
    makeText(game.newHighScoreText, f, "NEW HIGH SCORE", 66, sf::Color::Yellow, 721, 512);
    makeText(game.scoreText, f, "", 96, sf::Color::White, 920, -20);
    game.scoreText.setStyle(sf::Text::Bold);
    makeText(game.difficultyText, f, "Medium", 96, sf::Color::Yellow, 640, -20);
    makeText(game.bestScoreTexts[0], f, "", 96, sf::Color::White, 900, 280);
    makeText(game.bestScoreTexts[1], f, "", 96, sf::Color::White, 900, 360);
    makeText(game.bestScoreTexts[2], f, "", 96, sf::Color::White, 900, 440);
    makeText(game.hintText, f, mainMenuHint, 64, sf::Color::White, 5, 1010);
    makeText(game.difficultyOptionText, f, "Difficulty", 64, sf::Color::Blue, 820, 340);
    makeText(game.sfxOptionText, f, "SFX 100%", 64, sf::Color::Black, 834, 400);
    makeText(game.musicOptionText, f, "Music 100%", 64, sf::Color::Black, 823, 460);
    makeText(game.settingsTitleText, f, "SETTINGS", 96, sf::Color::White, 774, 260);
    makeText(game.playText, f, "PLAY!", 128, sf::Color::White, 820, 720);
    makeText(game.useSpaceText, f, "Use space or", 72, sf::Color::Black, 740, 650);
    makeText(game.mouseButtonText, f, "mouse button to", 72, sf::Color::Black, 700, 710);
    makeText(game.arrowsHintText, f, "Use arrows to change options", 72, sf::Color::White, 500,
             780);
    makeText(game.highscoresTitleText, f, "Highscores", 128, sf::Color::White, 675, 150);
    makeText(game.bestScoreLabels[0], f, "EASY:", 96, sf::Color::Green, 700, 280);
    makeText(game.bestScoreLabels[1], f, "MEDIUM:", 96, sf::Color::Yellow, 611, 360);
    makeText(game.bestScoreLabels[2], f, "HARD:", 96, sf::Color::Red, 700, 440);
}

void warmUpGlyphs(Game& game) {
    const auto warm = [](const sf::Text& like, const std::string& string) {
        sf::Text probe(string, *like.getFont(), like.getCharacterSize());
        probe.setStyle(like.getStyle());
        probe.getLocalBounds();  // lays the text out, and so asks the font for every glyph
    };
    for (const auto& named : namedTexts(game)) warm(*named.second, named.second->getString());
    const std::string numbers = "0123456789-";
    warm(game.scoreText, numbers);
    for (const sf::Text& text : game.bestScoreTexts) warm(text, numbers);
    for (const char* name : difficultyNames) warm(game.difficultyText, name);
    for (const char* row : sfxRowTexts) warm(game.sfxOptionText, row);
    for (const char* row : musicRowTexts) warm(game.musicOptionText, row);
    warm(game.hintText, mainMenuHint);
    warm(game.hintText, settingsHint);
}

void refreshScoreText(Game& game) {
    game.scoreText.setString(game.scoreString);
    std::ostringstream text;
    text << game.score;
    game.scoreString = text.str();
}

void mainMenuStep(Game& game, const Input& input) {
    if (input.enter && game.menuKeyElapsed > enterSpacing) {
        game.menuKeyClock.restart();
        game.hintString = settingsHint;
        game.hintText.setString(game.hintString);
        game.inMainMenu = false;
    }
}

void drawMainMenuTexts(Game& game) {
    drawItem(game, game.hintText, "hintText");
    drawItem(game, game.playText, "playText");
    drawItem(game, game.useSpaceText, "useSpaceText");
    drawItem(game, game.mouseButtonText, "mouseButtonText");
    drawItem(game, game.highscoresTitleText, "highscoresTitleText");
    drawItem(game, game.bestScoreLabels[0], "bestScoreLabels[0]");
    drawItem(game, game.bestScoreLabels[1], "bestScoreLabels[1]");
    drawItem(game, game.bestScoreLabels[2], "bestScoreLabels[2]");
    drawItem(game, game.bestScoreTexts[0], "bestScoreTexts[0]");
    drawItem(game, game.bestScoreTexts[1], "bestScoreTexts[1]");
    drawItem(game, game.bestScoreTexts[2], "bestScoreTexts[2]");
}

bool handleSettingsRow(SettingsRows& rows, const Input& input) {
    // Each test sees the values as the tests before it left them, so Right
    // and Left together raise and lower (and still count as a change), and a
    // vertical move does not change which row Left and Right act on.
    bool changed = false;
    switch (rows.selectedRow) {
    case 0:
        if (input.down) rows.selectedRow = 1, changed = true;
        if (rows.difficultyChoice < 2 && input.right) ++rows.difficultyChoice, changed = true;
        if (rows.difficultyChoice > 0 && input.left) --rows.difficultyChoice, changed = true;
        break;
    case 1: {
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
    default: break;
    }
    return changed;
}

void applySettings(Game& game) {
    sf::Text* rowTexts[3] = {&game.difficultyOptionText, &game.sfxOptionText,
                             &game.musicOptionText};
    for (int row = 0; row < 3; ++row)
        rowTexts[row]->setFillColor(row == game.selectedRow ? sf::Color::Blue : sf::Color::Black);

    game.difficultyText.setString(difficultyNames[game.difficultyChoice]);
    game.difficultyText.setFillColor(difficultyColors[game.difficultyChoice]);
    game.difficulty = game.difficultyChoice;

    applyVolumes(game);
    game.sfxOptionText.setString(sfxRowTexts[game.sfxLevel]);
    game.musicOptionText.setString(musicRowTexts[game.musicLevel]);
}

void settingsStep(Game& game, const Input& input) {
    if (input.backSpace && game.menuKeyElapsed > settingsKeySpacing) {
        game.menuKeyClock.restart();
        game.hintString = mainMenuHint;
        game.hintText.setString(game.hintString);
        game.inMainMenu = true;
    }
    if (game.menuKeyElapsed > settingsKeySpacing) {
        SettingsRows rows{game.selectedRow, game.difficultyChoice, game.sfxLevel,
                          game.musicLevel};
        if (handleSettingsRow(rows, input)) {
            // Every accepted key restarts the clock; a handler takes a key
            // exactly when it sets the change flag.
            game.menuKeyClock.restart();
            game.selectedRow = rows.selectedRow;
            game.difficultyChoice = rows.difficultyChoice;
            game.sfxLevel = rows.sfxLevel;
            game.musicLevel = rows.musicLevel;
            applySettings(game);
        }
    }
    drawItem(game, game.settingsTitleText, "settingsTitleText");
    drawItem(game, game.sfxOptionText, "sfxOptionText");
    drawItem(game, game.difficultyOptionText, "difficultyOptionText");
    drawItem(game, game.musicOptionText, "musicOptionText");
    drawItem(game, game.hintText, "hintText");
    drawItem(game, game.arrowsHintText, "arrowsHintText");
}

std::vector<std::pair<std::string, const sf::Text*>> namedTexts(const Game& game) {
    std::vector<std::pair<std::string, const sf::Text*>> texts = {
        {"loadingText", &game.loadingText},
        {"signatureText", &game.signatureText},
        {"youDiedText", &game.youDiedText},
        {"newHighScoreText", &game.newHighScoreText},
        {"scoreText", &game.scoreText},
        {"difficultyText", &game.difficultyText},
        {"bestScoreTexts[0]", &game.bestScoreTexts[0]},
        {"bestScoreTexts[1]", &game.bestScoreTexts[1]},
        {"bestScoreTexts[2]", &game.bestScoreTexts[2]},
        {"hintText", &game.hintText},
        {"difficultyOptionText", &game.difficultyOptionText},
        {"sfxOptionText", &game.sfxOptionText},
        {"musicOptionText", &game.musicOptionText},
        {"settingsTitleText", &game.settingsTitleText},
        {"playText", &game.playText},
        {"useSpaceText", &game.useSpaceText},
        {"mouseButtonText", &game.mouseButtonText},
        {"arrowsHintText", &game.arrowsHintText},
        {"highscoresTitleText", &game.highscoresTitleText},
        {"bestScoreLabels[0]", &game.bestScoreLabels[0]},
        {"bestScoreLabels[1]", &game.bestScoreLabels[1]},
        {"bestScoreLabels[2]", &game.bestScoreLabels[2]},
    };
    return texts;
}
