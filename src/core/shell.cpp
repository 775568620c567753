// Game shell. See shell.hpp.
#include "shell.hpp"

#include "builder.hpp"
#include "flight.hpp"
#include "scores.hpp"
#include "screens.hpp"
#include "sound.hpp"

namespace {

// ---------------------------------------------------------------- pictures

void drawScene(const GameState& game, FrameBuilder& out) {
    out.clear();
    out.sprite("backdropSprite", game.backdropSprite);
    out.field(*game.field, game.difficulty);
    out.sprite("craft", game.craft);
    out.sprite("overlaySprite", game.overlaySprite);
}

void drawDeathPicture(const GameState& game, FrameBuilder& out) {
    out.clear();
    out.sprite("backdropSprite", game.backdropSprite);
    out.field(*game.field, game.difficulty);
    out.sprite("craft", game.craft);
    out.sprite("overlaySprite", game.overlaySprite);
    drawText(game, game.youDiedText, out);
    drawText(game, game.scoreText, out);
    drawText(game, game.signatureText, out);
}

FieldPictures fieldPictures(const AssetFacts& assets) {
    return {assets.of(PictureId::bars), assets.of(PictureId::ground), assets.of(PictureId::hammer)};
}

// ---------------------------------------------------------------- start-up

// The first picture: "Loading..." alone on black, before any other asset.
void loadingStep(GameState& game, FrameBuilder& out) {
    createLoadingText(game);
    out.clear();
    drawText(game, game.loadingText, out);
    out.frame().loadAssets = true;
    game.stage = Stage::loaded;
}

// The rest of start-up, once the back-end has loaded the assets; its
// picture draws nothing new (the screen keeps "Loading...").
void loadedStep(GameState& game, const Sample& sample, FrameBuilder& out) {
    if (sample.assets) game.assets = *sample.assets;
    createTexts(game);
    game.backdropSprite.setPicture(PictureId::backdrop, game.assets.of(PictureId::backdrop));
    game.overlaySprite.setPicture(PictureId::overlay, game.assets.of(PictureId::overlay));
    game.craftFrames[0] = {0, 0, 22, 22};
    game.craftFrames[1] = {22, 0, 22, 22};
    parkCraft(game);
    // The craft's texture is still empty when the sprite takes it, so the
    // rectangle is set by hand; the picture goes into the texture after.
    game.craft.rect = game.craftFrames[0];
    showCraftPicture(game, 0);

    // The music plays from here on, through the rest of start-up.
    game.musicStarted = true;

    game.craftBounds = FloatRect();
    game.animClockStartUs = sample.nowUs;
    game.menuKeyClockStartUs = sample.nowUs;
    game.animElapsedUs = 0;
    game.menuKeyElapsedUs = 0;
    game.field.emplace(0, game.random, fieldPictures(game.assets));

    game.hintText.string = game.hintString;
    // The craft turns about a point just above its middle, and is drawn at
    // three times the picture's size.
    game.craft.origin = {11.0f, -5.0f};
    game.craft.scale = {3.0f, 3.0f};
    out.frame().clear = false;
    game.stage = Stage::frame;
}

// ---------------------------------------------------------------- phases

void closeRequest(GameState& game) { game.windowOpen = false; }

void waitingInput(GameState& game, const Keys& keys) {
    if (game.inMainMenu && keys.pressDown() && !game.pressLatch) {
        startRun(game);
    } else if (!keys.pressDown()) {
        game.pressLatch = false;
    }
}

// The menu part of a frame: the main menu or the settings screen (or, once
// Return is taken, both in the same picture).
void menuPart(GameState& game, const Sample& sample, FrameBuilder& out) {
    readScoreFile(game, sample.scoreFile);
    drawText(game, game.signatureText, out);
    drawText(game, game.difficultyText, out);
    if (game.inMainMenu) {
        mainMenuStep(game, sample.keys, sample.nowUs);
        drawMainMenuTexts(game, out);
    }
    if (!game.inMainMenu) settingsStep(game, sample.keys, sample.nowUs, out);
    game.bestScoresChanged = false;
    drawText(game, game.scoreText, out);
}

// The frame loop goes on with the next frame, or ends once the window is closed.
void frameDone(GameState& game) { game.stage = game.windowOpen ? Stage::frame : Stage::ended; }

// One pass of the death fall. The tumble moves the ground before anything
// is drawn, so the backdrop is drawn around the ground as this picture shows it.
void deathFallPass(GameState& game, FrameBuilder& out) {
    const bool fallOver = tumbleStep(game, out);
    drawDeathPicture(game, out);
    game.stage = fallOver ? Stage::deathFinal : Stage::deathFall;
}

void startDeath(GameState& game, FrameBuilder& out) {
    game.craft.rect = game.craftFrames[0];
    out.play(Effect::hit);
    recordRunScore(game);
    // The new best is stored at once: the fall and the pause take a second
    // and a half, and a game that ends in them must not lose it.
    if (game.bestScoresChanged) {
        Frame& frame = out.frame();
        frame.storeScores = true;
        for (int d = 0; d < 3; ++d) frame.scoreLines[d] = game.bestScoreLines[d];
    }
    game.inDeathSequence = true;
    deathFallPass(game, out);
}

void deathFinal(GameState& game, FrameBuilder& out) {
    // Destroy first, then build: the next run finds fresh rows, and the gap
    // sequence carries on from where this field left it, as does the score
    // that picks the bars' looks.
    const std::uint32_t lastScore = game.field->lastScore;
    const GapRandom random = game.field->random;
    game.field.reset();
    game.field.emplace(lastScore, random, fieldPictures(game.assets));

    drawDeathPicture(game, out);
    if (game.newHighScore.value_or(false)) drawText(game, game.newHighScoreText, out);
    out.frame().holdUs = deathPauseUs;
    game.stage = Stage::deathMenu;
}

// Once the pause is over: the craft waits again, and the menu is drawn over
// the death's last picture without a clear; the next frame draws it whole.
void deathMenu(GameState& game, const Sample& sample, FrameBuilder& out) {
    game.inDeathSequence = false;
    parkCraft(game);
    game.tilt = 0;
    game.driftSpeed = 2.0f;
    game.waitingToStart = true;
    out.frame().clear = false;
    menuPart(game, sample, out);
    frameDone(game);
}

// The end of a run frame; false when the run is over.
bool endOfRunFrame(GameState& game, FrameBuilder& out) {
    const bool hit = game.field->advance(game.craftBounds, &game.score, game.difficulty);
    // The wall test uses the position after this frame's move; the hit test
    // used the box taken at the top of the frame.
    const bool alive = insideShaft(game.craft.position.x) && !hit;
    // Before the death is acted on, so a point and a hit in one frame both sound.
    if (game.field->scoredThisFrame) out.play(Effect::point);
    if (!alive) return false;
    drawText(game, game.scoreText, out);
    return true;
}

void frameStep(GameState& game, const Sample& sample, FrameBuilder& out) {
    ++game.iteration;
    if (game.iteration == 0) {
        // One read of the score file before the first frame, so that a run
        // started in that very frame compares with the stored bests and,
        // should it set one, writes the other difficulties back as they
        // were. With the lines known there is nothing to rewrite until a
        // run sets a new best.
        readScoreFile(game, sample.scoreFile);
        game.bestScoresChanged = false;
    }

    game.craftBounds = game.craft.globalBounds();
    game.animElapsedUs = sample.nowUs - game.animClockStartUs;
    game.menuKeyElapsedUs = sample.nowUs - game.menuKeyClockStartUs;

    refreshScoreText(game);
    if (sample.quit) closeRequest(game);

    if (game.waitingToStart)
        waitingInput(game, sample.keys);
    else
        flyRunFrame(game, sample.keys, out);

    animateCraft(game, sample.nowUs);
    drawScene(game, out);

    if (game.waitingToStart) {
        menuPart(game, sample, out);
        frameDone(game);
    } else if (endOfRunFrame(game, out)) {
        frameDone(game);
    } else {
        startDeath(game, out);
    }
}

}  // namespace

bool readsScoreFile(const GameState& game) {
    switch (game.stage) {
        case Stage::frame:
            // The first frame reads it before anything else; a run frame
            // never does.
            return game.iteration < 0 || game.waitingToStart;
        case Stage::deathMenu:
            return true;
        default:
            return false;
    }
}

void step(GameState& game, const Sample& sample, Frame& frame) {
    frame.reset();
    FrameBuilder out(frame);
    switch (game.stage) {
        case Stage::loading:
            loadingStep(game, out);
            break;
        case Stage::loaded:
            loadedStep(game, sample, out);
            break;
        case Stage::frame:
            frameStep(game, sample, out);
            break;
        case Stage::deathFall:
            deathFallPass(game, out);
            break;
        case Stage::deathFinal:
            deathFinal(game, out);
            break;
        case Stage::deathMenu:
            deathMenu(game, sample, out);
            break;
        case Stage::ended:
            break;
    }
    frame.sfxVolume = game.sfxVolume;
    frame.musicVolume = game.musicVolume;
    frame.musicPlaying = game.musicStarted;
    frame.windowOpen = game.windowOpen;
}
