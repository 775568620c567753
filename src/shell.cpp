// Game shell: start-up in its fixed order, the frame loop with its phases,
// the draw order of every picture and the death sequence. See shell.hpp.
//
// The phases are two flags: waitingToStart (no run in progress) and
// inMainMenu (while waiting: main menu rather than settings screen). The
// death sequence is a loop of its own inside the iteration in which a run
// ends; it polls no events, so a close request waits until it is over.
#include "shell.hpp"

#include "play.hpp"
#include "scores.hpp"
#include "screens.hpp"
#include "sound.hpp"

Game::Game(Platform& platform_)
    : platform(platform_), animClock(platform_), menuKeyClock(platform_) {}

sf::Time SeamClock::restart() {
    const sf::Time now = platform_->now();
    const sf::Time elapsed = now - startedAt_;
    startedAt_ = now;
    return elapsed;
}

Input sampleInput(Platform& platform) {
    Input input;
    input.space = platform.isKeyPressed(sf::Keyboard::Space);
    input.mouse = platform.isLeftButtonPressed();
    input.enter = platform.isKeyPressed(sf::Keyboard::Return);
    input.backSpace = platform.isKeyPressed(sf::Keyboard::BackSpace);
    input.left = platform.isKeyPressed(sf::Keyboard::Left);
    input.right = platform.isKeyPressed(sf::Keyboard::Right);
    input.up = platform.isKeyPressed(sf::Keyboard::Up);
    input.down = platform.isKeyPressed(sf::Keyboard::Down);
    return input;
}

void clearWindow(Game& game) {
    game.window.clear(sf::Color(0, 0, 0, 255));
    // What was drawn before a clear is not part of the picture.
    if (game.drawLog) game.drawLog->clear();
}

void drawItem(Game& game, const sf::Drawable& item, const char* name) {
    game.window.draw(item, sf::RenderStates::Default);
    if (game.drawLog) game.drawLog->push_back(name);
}

void loadCraftPicture(Game& game, const char* path) {
    // A picture that fails to load leaves the texture as it was.
    game.craftTexture.loadFromFile(path);
    game.craftImage = path + sizeof "data/" - 1;
}

namespace {

// ---------------------------------------------------------------- start-up

void setIconIfSquare(Game& game) {
    // The window takes a 34 x 34 icon. Anything else (a missing picture, a
    // picture of another size) is skipped rather than read past its end.
    const sf::Vector2u size = game.iconImage.getSize();
    if (size.x == 34 && size.y == 34)
        game.window.setIcon(34, 34, game.iconImage.getPixelsPtr());
}

// ---------------------------------------------------------------- pictures

void drawScene(Game& game) {
    clearWindow(game);
    drawItem(game, game.backdropSprite, "backdropSprite");
    game.field->draw(game.window, game.difficulty);
    if (game.drawLog) game.drawLog->push_back("field");
    drawItem(game, game.craft, "craft");
    drawItem(game, game.overlaySprite, "overlaySprite");
}

void drawDeathPicture(Game& game) {
    game.field->draw(game.window, game.difficulty);
    if (game.drawLog) game.drawLog->push_back("field");
    drawItem(game, game.craft, "craft");
    drawItem(game, game.overlaySprite, "overlaySprite");
    drawItem(game, game.youDiedText, "youDiedText");
    drawItem(game, game.scoreText, "scoreText");
    drawItem(game, game.signatureText, "signatureText");
}

// ---------------------------------------------------------------- phases

void closeRequest(Game& game) {
    // A probe that never opened fails to close; that is fine.
    game.scoreFileProbe.close();
    game.window.close();
}

void drainEvents(Game& game) {
    sf::Event event;
    while (game.platform.pollEvent(game.window, event)) {
        const bool escape =
            event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape;
        if (event.type == sf::Event::Closed || escape) closeRequest(game);
    }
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
    drawItem(game, game.signatureText, "signatureText");
    drawItem(game, game.difficultyText, "difficultyText");
    if (game.inMainMenu) {
        mainMenuStep(game, input);
        drawMainMenuTexts(game);
    }
    if (!game.inMainMenu) settingsStep(game, input);
    game.bestScoresChanged = false;
    drawItem(game, game.scoreText, "scoreText");
    game.platform.display(game.window);
}

void deathSequence(Game& game) {
    game.craft.setTextureRect(game.craftFrames[0]);
    playEffect(game, Effect::hit);
    recordRunScore(game);
    game.inDeathSequence = true;

    bool fallOver = false;
    while (!fallOver) {
        clearWindow(game);
        drawItem(game, game.backdropSprite, "backdropSprite");
        fallOver = tumbleStep(game);
        drawDeathPicture(game);
        game.platform.display(game.window);
    }

    // Destroy first, then build: the next run finds fresh rows, and the gap
    // sequence carries on from where this field left it.
    game.field.reset();
    game.field = std::make_unique<ObstacleField>();

    clearWindow(game);
    drawItem(game, game.backdropSprite, "backdropSprite");
    drawDeathPicture(game);
    if (game.newHighScore.value_or(false))
        drawItem(game, game.newHighScoreText, "newHighScoreText");
    game.platform.display(game.window);
    game.inDeathSequence = false;

    game.platform.sleep(sf::seconds(1.0f));

    game.craft.setPosition(950.0f, 565.0f);
    game.craft.setRotation(0.0f);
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
    if (scoredThisFrame) playEffect(game, Effect::point);
    if (!alive) return false;
    drawItem(game, game.scoreText, "scoreText");
    game.platform.display(game.window);
    return true;
}

void frame(Game& game) {
    game.craftBounds = game.craft.getGlobalBounds();
    game.animElapsed = game.animClock.getElapsedTime();
    game.menuKeyElapsed = game.menuKeyClock.getElapsedTime();

    refreshScoreText(game);
    drainEvents(game);
    const Input input = sampleInput(game.platform);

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
        // The death sequence and its pause took a second and a half of real
        // time; the menu part reads the keys as they are now. It draws over
        // the final picture without a clear: the next frame draws it whole.
        menuPart(game, sampleInput(game.platform));
    }
}

}  // namespace

void startUp(Game& game) {
    // 2, 3: the window, paced by the frame-rate limit rather than the screen.
    game.window.create(sf::VideoMode(1920, 1080, 32), "Vantrel by morlyte",
                       sf::Style::Fullscreen, sf::ContextSettings(0, 0, 0, 2, 0));
    game.platform.limitFrameRate(game.window, 60);
    game.window.setVerticalSyncEnabled(false);
    // 4: every position is in view units, whatever the screen's real size.
    game.gameView.reset(sf::FloatRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    game.window.setView(game.gameView);
    game.window.setMouseCursorVisible(false);

    // 6 to 8: the loading screen comes before every other asset.
    game.font.loadFromFile("data/f1.ttf");
    createLoadingText(game);
    clearWindow(game);
    drawItem(game, game.loadingText, "loadingText");
    game.platform.display(game.window);

    // 9, 10.
    game.iconImage.loadFromFile("data/icon.png");
    setIconIfSquare(game);
    createScoreFileIfMissing(game.scoreFileProbe);

    // 11 to 15.
    createTexts(game);
    game.backdropTexture.loadFromFile("data/B0.png");
    game.overlayTexture.loadFromFile("data/B1.png");
    game.backdropSprite.setTexture(game.backdropTexture);
    game.overlaySprite.setTexture(game.overlayTexture);
    game.craftFrames[0] = sf::IntRect(0, 0, 22, 22);
    game.craftFrames[1] = sf::IntRect(22, 0, 22, 22);
    game.craft.setPosition(950.0f, 565.0f);
    game.craft.setTexture(game.craftTexture);
    game.craft.setTextureRect(game.craftFrames[0]);
    loadCraftPicture(game, "data/Razaze.png");

    // 16, 17: the music plays from here on, through the rest of start-up.
    startAudio(game);

    // 18, 19.
    game.craftBounds = sf::FloatRect();
    game.animClock.restart();
    game.menuKeyClock.restart();
    game.animElapsed = sf::Time::Zero;
    game.menuKeyElapsed = sf::Time::Zero;
    game.field = std::make_unique<ObstacleField>();

    // 20 to 22.
    game.hintText.setString(game.hintString);
    game.craft.setOrigin(11.0f, -5.0f);
    game.craft.setScale(3.0f, 3.0f);
    game.platform.display(game.window);

    // One read of the score file before the first frame, so that a run
    // started in that very frame compares with the stored bests and, should
    // it set one, writes the other difficulties back as they were. With the
    // lines known there is nothing to rewrite until a run sets a new best.
    readScoreFile(game);
    game.bestScoresChanged = false;
}

void runFrameLoop(Game& game) {
    while (game.window.isOpen()) {
        ++game.iteration;
        frame(game);
    }
}

int runGame(Game& game) {
    startUp(game);
    runFrameLoop(game);
    return 0;
}
