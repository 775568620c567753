// Game shell. See shell.hpp.
#include "shell.hpp"

#include "flight.hpp"
#include "game.hpp"
#include "pictures.hpp"
#include "scorefile.hpp"
#include "scores.hpp"
#include "screens.hpp"
#include "sound.hpp"

namespace {

// After a death the final picture stays this long before the menu returns.
const sf::Time deathPause = sf::seconds(1.0f);

// Every display goes through here: the picture log describes the picture
// just shown, and starts afresh for the next.
void show(Game& game) {
    game.platform.display(game.window, game);
    game.log.draws.clear();
    game.log.sounds.clear();
}

// ---------------------------------------------------------------- pictures

void drawScene(Game& game) {
    clearWindow(game);
    drawBackdrop(game);
    drawField(game);
    drawItem(game, game.craft, "craft");
    drawOverlay(game);
}

void drawDeathPicture(Game& game) {
    drawField(game);
    drawItem(game, game.craft, "craft");
    drawOverlay(game);
    drawText(game, game.youDiedText);
    drawText(game, game.scoreText);
    drawText(game, game.signatureText);
}

// Done while the loading screen shows: SFML renders each glyph of a size the
// first time it is asked for, and the software renderer compiles its code
// for each way of drawing on first use; in the frame loop either would make
// a frame late. The back buffer gets the loading screen back afterwards, so
// the display that ends start-up shows what the screen already shows.
void warmUp(Game& game) {
    warmUpGlyphs(game);
    std::vector<const sf::Drawable*> texts;
    for (const auto& named : namedTexts(game)) texts.push_back(named.second);
    warmUpDrawing(game, texts);
}

// ---------------------------------------------------------------- phases

void closeRequest(Game& game) {
    // A probe that never opened fails to close; that is fine.
    game.scoreFileProbe.close();
    game.window.close();
}

void waitingInput(Game& game, const Input& input) {
    if (game.inMainMenu && input.pressDown() && !game.pressLatch) {
        startRun(game);
    } else if (!input.pressDown()) {
        game.pressLatch = false;
    }
}

// The menu part of a frame: the main menu or the settings screen (or, once
// Return is taken, both in the same picture).
void menuPart(Game& game, const Input& input) {
    readScoreFile(game);
    drawText(game, game.signatureText);
    drawText(game, game.difficultyText);
    if (game.inMainMenu) {
        mainMenuStep(game, input);
        drawMainMenuTexts(game);
    }
    if (!game.inMainMenu) settingsStep(game, input);
    game.bestScoresChanged = false;
    drawText(game, game.scoreText);
    show(game);
}

void deathSequence(Game& game) {
    game.craft.setTextureRect(game.craftFrames[0]);
    playEffect(game, Effect::hit);
    recordRunScore(game);
    game.inDeathSequence = true;

    bool fallOver = false;
    while (!fallOver) {
        // The tumble moves the ground before anything is drawn, so the
        // backdrop is drawn around the ground as this picture shows it.
        fallOver = tumbleStep(game);
        clearWindow(game);
        drawBackdrop(game);
        drawDeathPicture(game);
        show(game);
    }

    // Destroy first, then build: the next run finds fresh rows, and the gap
    // sequence carries on from where this field left it, as does the score
    // that picks the bars' looks.
    const std::uint32_t lastScore = game.field->lastScore;
    game.field.reset();
    game.field = std::make_unique<ObstacleField>(lastScore, game.dataDir);

    clearWindow(game);
    drawBackdrop(game);
    drawDeathPicture(game);
    if (game.newHighScore.value_or(false)) drawText(game, game.newHighScoreText);
    show(game);
    game.inDeathSequence = false;

    game.platform.sleep(deathPause);

    parkCraft(game);
    if (game.bestScoresChanged) writeScoreFile(game);
    game.tilt = 0;
    game.driftSpeed = 2.0f;
    game.waitingToStart = true;
}

// The end of a run frame; false when the run is over.
bool endOfRunFrame(Game& game) {
    const bool hit = game.field->advance(game.craftBounds, &game.score, game.difficulty);
    // The wall test uses the position after this frame's move; the hit test
    // used the box taken at the top of the frame.
    const bool alive = insideShaft(game.craft.getPosition().x) && !hit;
    // Before the death is acted on, so a point and a hit in one frame both sound.
    if (game.field->scoredThisFrame) playEffect(game, Effect::point);
    if (!alive) return false;
    drawText(game, game.scoreText);
    show(game);
    return true;
}

}  // namespace

void runFrame(Game& game) {
    game.craftBounds = game.craft.getGlobalBounds();
    game.animElapsed = game.animClock.getElapsedTime();
    game.menuKeyElapsed = game.menuKeyClock.getElapsedTime();

    refreshScoreText(game);
    const Input input = game.platform.frameInput(game.window, game);
    if (input.quit) closeRequest(game);

    if (game.waitingToStart)
        waitingInput(game, input);
    else
        flyRunFrame(game, input);

    animateCraft(game);
    drawScene(game);

    if (game.waitingToStart) {
        menuPart(game, input);
    } else if (!endOfRunFrame(game)) {
        deathSequence(game);
        // The menu part draws over the death's final picture without a
        // clear: the next frame draws it whole.
        menuPart(game, game.platform.keysNow());
    }
}

void startUp(Game& game) {
    // The window, paced by the game rather than by the screen.
    game.window.create(game.windowMode, "Vantrel by morlyte", game.windowStyle,
                       sf::ContextSettings(0, 0, 0, 2, 0));
    game.platform.startPacing(game.window, framesPerSecond);
    game.window.setVerticalSyncEnabled(false);
    // Every position is in view units, whatever the screen's real size.
    game.gameView.reset(sf::FloatRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    game.window.setView(game.gameView);
    game.window.setMouseCursorVisible(false);

    // The loading screen comes before every other asset, so the player sees
    // it while the rest loads.
    game.font.loadFromFile(assetPath(game, "f1.ttf"));
    createLoadingText(game);
    clearWindow(game);
    drawText(game, game.loadingText);
    show(game);

    loadIcon(game, assetPath(game, "icon.png"));
    createScoreFileIfMissing(game.scoreFileProbe, game.scoreFile);

    createTexts(game);
    loadBackdropAndOverlay(game);
    game.craftFrames[0] = sf::IntRect(0, 0, 22, 22);
    game.craftFrames[1] = sf::IntRect(22, 0, 22, 22);
    parkCraft(game);
    game.craft.setTexture(game.craftTexture);
    game.craft.setTextureRect(game.craftFrames[0]);
    loadCraftPicture(game, assetPath(game, "Razaze.png"));

    // The music plays from here on, through the rest of start-up.
    startAudio(game);

    game.craftBounds = sf::FloatRect();
    game.animClock.restart();
    game.menuKeyClock.restart();
    game.animElapsed = sf::Time::Zero;
    game.menuKeyElapsed = sf::Time::Zero;
    game.field = std::make_unique<ObstacleField>(0, game.dataDir);

    game.hintText.setString(game.hintString);
    // The craft turns about a point just above its middle, and is drawn at
    // three times the picture's size.
    game.craft.setOrigin(11.0f, -5.0f);
    game.craft.setScale(3.0f, 3.0f);
    warmUp(game);
    show(game);

    // One read of the score file before the first frame, so that a run
    // started in that very frame compares with the stored bests and, should
    // it set one, writes the other difficulties back as they were. With the
    // lines known there is nothing to rewrite until a run sets a new best.
    readScoreFile(game);
    game.bestScoresChanged = false;
}

namespace {

// The frame loop, until the window is closed.
void runFrameLoop(Game& game) {
    while (game.window.isOpen()) {
        ++game.iteration;
        runFrame(game);
    }
}

}  // namespace

int runGame(Game& game) {
    startUp(game);
    runFrameLoop(game);
    return 0;
}
