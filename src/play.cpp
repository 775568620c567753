// Play: the obstacle field and the player's flight. See play.hpp.
#include "play.hpp"

#include "shell.hpp"
#include "sound.hpp"

#include <cstdlib>

bool scoredThisFrame = false;
std::uint32_t lastScore = 0;

const float hammerSwingSteps[3] = {0.0f, 0.25f, 0.3f};

namespace {

// Rows start above the view, 700 px apart; a recycled row goes back to the
// middle height so the spacing holds once the field is moving.
constexpr int rowStartHeights[3] = {-400, -1100, -1800};
constexpr float recycleHeight = -1100.0f;
constexpr float countLine = 800.0f;   // the craft's height during a run
constexpr float recycleLine = 1080.0f;
constexpr float groundRestY = 860.0f;
constexpr float groundGoneY = 1520.0f;
constexpr float groundX = 285.0f;

}  // namespace

int barLookForScore(std::uint32_t score) {
    if (score >= 7 && score <= 10) return 1;
    if (score >= 17 && score <= 20) return 2;
    if (score >= 37 && score <= 40) return 3;
    if (score >= 97 && score <= 100) return 4;
    return -1;
}

// ---------------------------------------------------------------- the field

ObstacleField::ObstacleField() {
    for (int k = 0; k < 5; ++k) barLooks[k] = sf::IntRect(0, 32 * k, 500, 32);

    // Load results are ignored: a missing picture leaves an empty texture
    // and the field is built and used all the same.
    barTexture.loadFromFile("data/pipe.png");
    groundTexture.loadFromFile("data/gro.png");
    hammerTexture.loadFromFile("data/hammer.png");

    ground.setTexture(groundTexture);
    groundTexture.setSmooth(false);

    for (sf::Sprite& hammer : hammers) {
        hammer.setTexture(hammerTexture);
        hammer.setOrigin(14.0f, -6.0f);
        hammer.setScale(3.0f, 3.0f);
    }

    ground.setPosition(groundX, groundRestY);

    leftBase = -600;
    rightShift = 1050;
    scrollSpeed = 5;
    fallSpeed = 1;

    // One roll per row, in row order: the replayable gap sequence depends on it.
    for (int row = 0; row < 3; ++row) {
        const float height = static_cast<float>(rowStartHeights[row]);
        rowCounted[row] = false;
        leftBars[row].setTexture(barTexture);
        leftBars[row].setScale(2.0f, 2.0f);
        rightBars[row].setTexture(barTexture);
        rightBars[row].setScale(2.0f, 2.0f);
        gapRoll = std::rand() % 150;
        leftBars[row].setPosition(static_cast<float>(5 * gapRoll + leftBase), height);
        rightBars[row].setPosition(static_cast<float>(5 * gapRoll + leftBase + rightShift + 300),
                                   height);
        leftBars[row].setTextureRect(barLooks[0]);
        rightBars[row].setTextureRect(barLooks[0]);
    }

    placeHammers(hammers);
}

bool ObstacleField::advance(sf::FloatRect craftBounds, int* score, int difficulty) {
    if (ground.getPosition().y < groundGoneY)
        ground.move(0.0f, static_cast<float>(scrollSpeed - 2));

    scoredThisFrame = false;

    for (int row = 0; row < 3; ++row) {
        leftBars[row].move(0.0f, scrollSpeed);
        rightBars[row].move(0.0f, scrollSpeed);
        leftBarBounds[row] = leftBars[row].getGlobalBounds();
        rightBarBounds[row] = rightBars[row].getGlobalBounds();

        // Counted before the row's own hit test: a row that reaches the
        // craft in the frame of the hit still scores.
        if (rightBars[row].getPosition().y > countLine && !rowCounted[row]) {
            *score += 1;
            lastScore = static_cast<std::uint32_t>(*score);
            rowCounted[row] = true;
            scoredThisFrame = true;
        }

        if (craftBounds.intersects(leftBarBounds[row])) return true;
        if (craftBounds.intersects(rightBarBounds[row])) return true;

        if (leftBars[row].getPosition().y > recycleLine) {
            recycleRow(row);
            rowCounted[row] = false;
        }

        if (difficulty > 0) {
            placeHammers(hammers);
            swingHammers(hammers, difficulty);
            leftHammerBounds[row] = hammers[row].getGlobalBounds();
            rightHammerBounds[row] = hammers[row + 3].getGlobalBounds();
            if (craftBounds.intersects(leftHammerBounds[row])) return true;
            if (craftBounds.intersects(rightHammerBounds[row])) return true;
        }
    }
    return false;
}

void ObstacleField::recycleRow(int row) {
    gapRoll = std::rand() % 150;
    leftBars[row].setPosition(static_cast<float>(5 * gapRoll + leftBase), recycleHeight);
    rightBars[row].setPosition(static_cast<float>(5 * gapRoll + leftBase + rightShift + 300),
                               recycleHeight);
    const int look = barLookForScore(lastScore);
    if (look >= 0) {
        rightBars[row].setTextureRect(barLooks[look]);
        leftBars[row].setTextureRect(barLooks[look]);
    }
    placeHammers(hammers);
}

void ObstacleField::placeHammers(sf::Sprite* hammerSprites) {
    // Whole pixels, truncated toward zero (rows above the view have negative y).
    for (int row = 0; row < 3; ++row) {
        hammerX = static_cast<std::int32_t>(leftBars[row].getPosition().x + 950.0f);
        hammerY = static_cast<std::int32_t>(leftBars[row].getPosition().y + 66.0f);
        hammerSprites[row].setPosition(static_cast<float>(hammerX), static_cast<float>(hammerY));
        hammerX = static_cast<std::int32_t>(rightBars[row].getPosition().x + 48.0f);
        hammerY = static_cast<std::int32_t>(rightBars[row].getPosition().y + 66.0f);
        hammerSprites[row + 3].setPosition(static_cast<float>(hammerX),
                                           static_cast<float>(hammerY));
    }
}

void ObstacleField::swingHammers(sf::Sprite* hammerSprites, int difficulty) {
    const float step = hammerSwingSteps[difficulty];
    // The turn is lopsided on purpose: at the bottom it turns as soon as -40
    // is reached, at the top only once 40 is passed (medium: -40.0 to 40.25).
    if (swingAngle < 41.0f && swingRising) {
        swingAngle += step;
        if (swingAngle > 40.0f) swingRising = false;
    } else if (swingAngle > -41.0f && !swingRising) {
        swingAngle -= step;
        if (swingAngle <= -40.0f) swingRising = true;
    }
    for (int i = 0; i < 6; ++i) hammerSprites[i].setRotation(swingAngle);
}

bool ObstacleField::deathFallStep() {
    if (fallSpeed <= 29) fallSpeed += 1;
    // 5 - fallSpeed: the ground first sinks 3, 2, 1 px, then rises ever faster.
    ground.move(0.0f, static_cast<float>(5 - fallSpeed));
    if (ground.getPosition().y < groundRestY) ground.setPosition(groundX, groundRestY);
    scoredThisFrame = false;
    const float rise = static_cast<float>(-fallSpeed);
    for (int row = 0; row < 3; ++row) {
        leftBars[row].move(0.0f, rise);
        rightBars[row].move(0.0f, rise);
        hammers[row].move(0.0f, rise);
        hammers[row + 3].move(0.0f, rise);
    }
    return ground.getPosition().y == groundRestY;
}

void ObstacleField::draw(sf::RenderWindow& window, int difficulty) {
    // Ground under everything; the bars cover the hammers' pivots.
    window.draw(ground, sf::RenderStates::Default);
    if (difficulty > 0)
        for (const sf::Sprite& hammer : hammers) window.draw(hammer, sf::RenderStates::Default);
    for (const sf::Sprite& bar : leftBars) window.draw(bar, sf::RenderStates::Default);
    for (const sf::Sprite& bar : rightBars) window.draw(bar, sf::RenderStates::Default);
}

// ---------------------------------------------------------------- the flight

void steerRight(std::int16_t& tilt, float& driftSpeed, bool& facingLeft, std::int16_t cap,
                float accel) {
    if (tilt <= 24) tilt = static_cast<std::int16_t>(tilt + 3);
    if (driftSpeed < cap) driftSpeed += accel;
    facingLeft = false;
}

void steerLeft(std::int16_t& tilt, float& driftSpeed, std::int16_t cap, float accel) {
    if (tilt >= -24) tilt = static_cast<std::int16_t>(tilt - 3);
    if (driftSpeed > -cap) driftSpeed -= accel;
}

std::int16_t tumbleTilt(std::int16_t tilt) {
    return tilt <= 179 ? static_cast<std::int16_t>(tilt + 7) : tilt;
}

namespace {

void steerAhead(Game& game) {
    const std::int16_t cap = game.driftSpeedCaps[game.difficulty];
    const float accel = game.driftAccels[game.difficulty];
    if (game.facingLeft)
        steerLeft(game.tilt, game.driftSpeed, cap, accel);
    else
        steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
}

}  // namespace

void startRun(Game& game) {
    game.craft.setPosition(950.0f, 800.0f);
    game.score = 0;
    steerAhead(game);
    game.craft.move(game.driftSpeed, 0.0f);
    // pressLatch stays as it is: a press still held next frame is a flip.
    game.waitingToStart = false;
}

void flyRunFrame(Game& game, const Input& input) {
    const std::int16_t cap = game.driftSpeedCaps[game.difficulty];
    const float accel = game.driftAccels[game.difficulty];
    if (input.pressDown() && !game.pressLatch) {
        playEffect(game, Effect::flip);
        if (game.facingLeft) {
            loadCraftPicture(game, "data/Razaze.png");
            game.pressLatch = true;
            steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
        } else {
            loadCraftPicture(game, "data/Razaze2.png");
            game.facingLeft = true;
            game.pressLatch = true;
            steerLeft(game.tilt, game.driftSpeed, cap, accel);
        }
    } else {
        if (!input.pressDown()) game.pressLatch = false;
        steerAhead(game);
    }
    game.craft.move(game.driftSpeed, 0.0f);
    game.waitingToStart = false;
}

void animateCraft(Game& game) {
    game.craft.setRotation(game.tilt);
    if (game.animElapsed > sf::seconds(0.1f)) {
        if (game.craft.getTextureRect() == game.craftFrames[0]) {
            game.playText.setFillColor(sf::Color::Red);
            game.craft.setTextureRect(game.craftFrames[1]);
        } else {
            game.playText.setFillColor(sf::Color::Transparent);
            game.craft.setTextureRect(game.craftFrames[0]);
        }
        game.animClock.restart();
    }
}

bool tumbleStep(Game& game) {
    game.tilt = tumbleTilt(game.tilt);
    game.craft.setRotation(game.tilt);
    const bool settled = game.field->deathFallStep();
    if (settled) playEffect(game, Effect::hit);
    // From 800 the craft sinks to 890 in nine steps and stays there.
    if (game.craft.getPosition().y < 885.0f) game.craft.move(0.0f, 10.0f);
    return settled;
}
