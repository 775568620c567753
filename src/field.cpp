// The obstacle field. See field.hpp.
#include "field.hpp"

#include <cstdlib>

const float hammerSwingSteps[3] = {0.0f, 0.25f, 0.3f};

namespace {

// Rows start above the view, 700 px apart; a recycled row goes back to the
// middle height so the spacing holds once the field is moving.
constexpr int rowStartHeights[3] = {-400, -1100, -1800};
constexpr float recycleHeight = -1100.0f;
constexpr float countLine = 800.0f;  // the craft's height during a run
constexpr float recycleLine = 1080.0f;
constexpr float groundRestY = 860.0f;
constexpr float groundGoneY = 1520.0f;
constexpr float groundX = 285.0f;

// A roll of 0 to 149 moves the gap in steps of 5 px. The left bar is 1000 px
// wide once scaled; the right one starts 1350 px after it, so the gap
// between them is 350 px wherever it lands.
constexpr int gapRolls = 150;
constexpr int gapStep = 5;
constexpr int rightBarGap = 300;  // added to rightShift: 1350 in all
constexpr float barScale = 2.0f;
constexpr int barLookWidth = 500;

// A hammer hangs from the far end of the left bar and from the near end of
// the right one, a bar's height and a little below them.
constexpr float leftHammerX = 950.0f;
constexpr float rightHammerX = 48.0f;
constexpr float hammerDrop = 66.0f;
constexpr float hammerScale = 3.0f;

// The swing turns at these angles (see swingHammers).
constexpr float swingTurn = 40.0f;
constexpr float swingLimit = 41.0f;

// The fall speeds up by 1 px a frame until it reaches 30.
constexpr std::int32_t lastFallSpeedStep = 29;

}  // namespace

int barLookForScore(std::uint32_t lastScore) {
    if (lastScore >= 7 && lastScore <= 10) return 1;
    if (lastScore >= 17 && lastScore <= 20) return 2;
    if (lastScore >= 37 && lastScore <= 40) return 3;
    if (lastScore >= 97 && lastScore <= 100) return 4;
    return -1;
}

ObstacleField::ObstacleField(std::uint32_t carriedLastScore, const std::string& dataDir)
    : lastScore(carriedLastScore) {
    for (int k = 0; k < 5; ++k)
        barLooks[k] = sf::IntRect(0, barLookHeight * k, barLookWidth, barLookHeight);

    // Load results are ignored: a missing picture leaves an empty texture
    // and the field is built and used all the same.
    barTexture.loadFromFile(dataDir + "/pipe.png");
    groundTexture.loadFromFile(dataDir + "/gro.png");
    hammerTexture.loadFromFile(dataDir + "/hammer.png");

    ground.setTexture(groundTexture);
    groundTexture.setSmooth(false);

    for (sf::Sprite& hammer : hammers) {
        hammer.setTexture(hammerTexture);
        // Pivots at the top of the handle, a little above the picture.
        hammer.setOrigin(14.0f, -6.0f);
        hammer.setScale(hammerScale, hammerScale);
    }

    ground.setPosition(groundX, groundRestY);

    // One roll per row, in row order: the replayable gap sequence depends on it.
    for (int row = 0; row < 3; ++row) {
        rowCounted[row] = false;
        leftBars[row].setTexture(barTexture);
        leftBars[row].setScale(barScale, barScale);
        rightBars[row].setTexture(barTexture);
        rightBars[row].setScale(barScale, barScale);
        rollGap(row, static_cast<float>(rowStartHeights[row]));
        leftBars[row].setTextureRect(barLooks[0]);
        rightBars[row].setTextureRect(barLooks[0]);
    }

    placeHammers(hammers);
}

void ObstacleField::rollGap(int row, float height) {
    gapRoll = std::rand() % gapRolls;
    const int left = gapStep * gapRoll + leftBase;
    leftBars[row].setPosition(static_cast<float>(left), height);
    rightBars[row].setPosition(static_cast<float>(left + rightShift + rightBarGap), height);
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
    rollGap(row, recycleHeight);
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
        hammerX = static_cast<std::int32_t>(leftBars[row].getPosition().x + leftHammerX);
        hammerY = static_cast<std::int32_t>(leftBars[row].getPosition().y + hammerDrop);
        hammerSprites[row].setPosition(static_cast<float>(hammerX), static_cast<float>(hammerY));
        hammerX = static_cast<std::int32_t>(rightBars[row].getPosition().x + rightHammerX);
        hammerY = static_cast<std::int32_t>(rightBars[row].getPosition().y + hammerDrop);
        hammerSprites[row + 3].setPosition(static_cast<float>(hammerX),
                                           static_cast<float>(hammerY));
    }
}

void ObstacleField::swingHammers(sf::Sprite* hammerSprites, int difficulty) {
    const float step = hammerSwingSteps[difficulty];
    // The turn is lopsided on purpose: at the bottom it turns as soon as -40
    // is reached, at the top only once 40 is passed (medium: -40.0 to 40.25).
    if (swingAngle < swingLimit && swingRising) {
        swingAngle += step;
        if (swingAngle > swingTurn) swingRising = false;
    } else if (swingAngle > -swingLimit && !swingRising) {
        swingAngle -= step;
        if (swingAngle <= -swingTurn) swingRising = true;
    }
    for (int i = 0; i < 6; ++i) hammerSprites[i].setRotation(swingAngle);
}

bool ObstacleField::deathFallStep() {
    if (fallSpeed <= lastFallSpeedStep) fallSpeed += 1;
    // The ground first sinks 3, 2, 1 px, then rises ever faster (up to 25 px).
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

void ObstacleField::draw(sf::RenderWindow& window, int difficulty, sf::BlendMode groundBlend) {
    // Ground under everything; the bars cover the hammers' pivots.
    window.draw(ground, sf::RenderStates(groundBlend));
    if (difficulty > 0)
        for (const sf::Sprite& hammer : hammers) window.draw(hammer, sf::RenderStates::Default);
    for (const sf::Sprite& bar : leftBars) window.draw(bar, sf::RenderStates::Default);
    for (const sf::Sprite& bar : rightBars) window.draw(bar, sf::RenderStates::Default);
}
