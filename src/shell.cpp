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

#include <SFML/OpenGL.hpp>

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

// What a column of a picture shows.
enum class Column { clear, mixed, opaque };

std::vector<Column> columnsOf(const sf::Image& picture) {
    const sf::Vector2u size = picture.getSize();
    std::vector<Column> columns(size.x, Column::clear);
    // SFML complains when asked for the pixels of a picture that failed to load.
    if (size.x == 0 || size.y == 0) return columns;
    const sf::Uint8* pixels = picture.getPixelsPtr();
    // Row by row, the way the pixels lie in memory.
    std::vector<bool> anyShown(size.x, false), allOpaque(size.x, size.y > 0);
    for (std::size_t i = 0; i < std::size_t{size.x} * size.y; ++i) {
        const sf::Uint8 alpha = pixels[i * 4 + 3];
        const std::size_t x = i % size.x;
        if (alpha != 0) anyShown[x] = true;
        if (alpha != 255) allOpaque[x] = false;
    }
    for (unsigned x = 0; x < size.x; ++x)
        columns[x] = allOpaque[x] ? Column::opaque : anyShown[x] ? Column::mixed : Column::clear;
    return columns;
}

struct ColumnRun {
    int left, width;
    bool opaque;
};

// Runs of columns that show something, opaque ones apart from the rest.
// Runs of the same kind closer than a few columns are one: a part costs a
// draw of its own.
std::vector<ColumnRun> shownRuns(const std::vector<Column>& columns) {
    std::vector<ColumnRun> runs;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        if (columns[x] == Column::clear) continue;
        const bool opaque = columns[x] == Column::opaque;
        if (!runs.empty() && runs.back().opaque == opaque &&
            x - (runs.back().left + runs.back().width) < 32 &&
            (!opaque || runs.back().left + runs.back().width == x))
            runs.back().width = x + 1 - runs.back().left;
        else
            runs.push_back({x, 1, opaque});
    }
    return runs;
}

// Start-up steps 12 and 13 for the backdrop and the overlay, the pictures
// loaded and their parts cut (see Game::PicturePart).
void loadBackdropAndOverlay(Game& game) {
    // One picture's pixels at a time, each let go as soon as its texture
    // holds them: two screen-sized pictures decoded at once would be the
    // game's peak of memory. The overlay comes first, as its packed texture
    // is the smaller one to keep while the backdrop is decoded.
    std::vector<Column> overlayColumns;
    std::vector<ColumnRun> runs;
    sf::Vector2u size;
    bool packed = false;  // overlayTexture holds the shown runs side by side
    {
        sf::Image parts;
        {
            sf::Image overlay;
            overlay.loadFromFile("data/B1.png");
            size = overlay.getSize();
            overlayColumns = columnsOf(overlay);
            runs = shownRuns(overlayColumns);
            int shownWidth = 0;
            for (const ColumnRun& run : runs) shownWidth += run.width;
            packed = !runs.empty() && shownWidth * 4 <= static_cast<int>(size.x) * 3;
            if (!packed) {
                if (size.x > 0 && size.y > 0) game.overlayTexture.loadFromImage(overlay);
            } else {
                parts.create(static_cast<unsigned>(shownWidth), size.y, sf::Color::Transparent);
                int packedX = 0;
                for (const ColumnRun& run : runs) {
                    parts.copy(overlay, static_cast<unsigned>(packedX), 0,
                               sf::IntRect(run.left, 0, run.width, static_cast<int>(size.y)));
                    packedX += run.width;
                }
            }
        }
        if (packed) game.overlayTexture.loadFromImage(parts);
    }
    std::vector<Column> backdropColumns;
    sf::Vector2u backdropSize;
    {
        sf::Image backdrop;
        // A picture that failed to load leaves its texture empty, and SFML
        // has said so once already.
        if (backdrop.loadFromFile("data/B0.png")) game.backdropTexture.loadFromImage(backdrop);
        backdropColumns = columnsOf(backdrop);
        backdropSize = backdrop.getSize();
    }
    game.backdropSprite.setTexture(game.backdropTexture);
    game.overlaySprite.setTexture(game.overlayTexture);

    game.overlayParts.clear();
    if (!packed) {
        game.overlayParts.push_back({sf::Sprite(game.overlayTexture), sf::BlendAlpha});
    } else {
        int packedX = 0;
        for (const ColumnRun& run : runs) {
            sf::Sprite part(game.overlayTexture,
                            sf::IntRect(packedX, 0, run.width, static_cast<int>(size.y)));
            part.setPosition(static_cast<float>(run.left), 0.0f);
            game.overlayParts.push_back({part, run.opaque ? sf::BlendNone : sf::BlendAlpha});
            packedX += run.width;
        }
    }

    // The backdrop between the outermost columns the overlay hides, when
    // the two are of a size; else all of it.
    int left = 0, right = static_cast<int>(backdropSize.x);
    if (backdropSize == size) {
        while (left < right && overlayColumns[left] == Column::opaque) ++left;
        while (right > left && overlayColumns[right - 1] == Column::opaque) --right;
    }
    bool opaque = left < right;
    for (int x = left; x < right; ++x) opaque = opaque && backdropColumns[x] == Column::opaque;
    sf::Sprite part(game.backdropTexture,
                    sf::IntRect(left, 0, right - left, static_cast<int>(backdropSize.y)));
    part.setPosition(static_cast<float>(left), 0.0f);
    game.backdropPart = {part, opaque ? sf::BlendNone : sf::BlendAlpha};
}

}  // namespace

// ---------------------------------------------------------------- pictures

void drawPart(Game& game, const Game::PicturePart& part, const sf::Sprite& whole) {
    sf::RenderStates states(whole.getTransform());
    states.blendMode = part.blend;
    game.window.draw(part.sprite, states);
}

void drawBackdrop(Game& game) {
    drawPart(game, game.backdropPart, game.backdropSprite);
    if (game.drawLog) game.drawLog->push_back("backdropSprite");
}

void drawOverlay(Game& game) {
    for (const Game::PicturePart& part : game.overlayParts)
        drawPart(game, part, game.overlaySprite);
    if (game.drawLog) game.drawLog->push_back("overlaySprite");
}

namespace {

void drawScene(Game& game) {
    clearWindow(game);
    drawBackdrop(game);
    game.field->draw(game.window, game.difficulty);
    if (game.drawLog) game.drawLog->push_back("field");
    drawItem(game, game.craft, "craft");
    drawOverlay(game);
}

void drawDeathPicture(Game& game) {
    game.field->draw(game.window, game.difficulty);
    if (game.drawLog) game.drawLog->push_back("field");
    drawItem(game, game.craft, "craft");
    drawOverlay(game);
    drawItem(game, game.youDiedText, "youDiedText");
    drawItem(game, game.scoreText, "scoreText");
    drawItem(game, game.signatureText, "signatureText");
}

// ---------------------------------------------------------------- warm-up

// Done while the loading screen shows: the software renderer compiles its
// code for each new way of drawing (texture, filter, blending) on first
// use, and SFML renders each glyph of a size the first time it is asked
// for; in the frame loop either would make a frame late. Every drawable is
// drawn once into the back buffer, which then gets the loading screen back,
// so the display that ends start-up shows what the screen already shows.
// None of it is logged: it is in no picture.
void warmUp(Game& game) {
    warmUpGlyphs(game);
    sf::RenderWindow& window = game.window;
    drawPart(game, game.backdropPart, game.backdropSprite);
    game.field->draw(window, 2);
    window.draw(game.craft, sf::RenderStates::Default);
    for (const Game::PicturePart& part : game.overlayParts)
        drawPart(game, part, game.overlaySprite);
    for (const auto& named : namedTexts(game)) window.draw(*named.second, sf::RenderStates::Default);
    // The compiling happens as the draws are made; the drawing itself is
    // finished here, not in the first frame's budget.
    glFinish();
    window.clear(sf::Color(0, 0, 0, 255));
    window.draw(game.loadingText, sf::RenderStates::Default);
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
        drawBackdrop(game);
        fallOver = tumbleStep(game);
        drawDeathPicture(game);
        game.platform.display(game.window);
    }

    // Destroy first, then build: the next run finds fresh rows, and the gap
    // sequence carries on from where this field left it.
    game.field.reset();
    game.field = std::make_unique<ObstacleField>();

    clearWindow(game);
    drawBackdrop(game);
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
    loadBackdropAndOverlay(game);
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
    warmUp(game);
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
