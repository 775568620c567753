// The obstacle field. See field.hpp.
#include "field.hpp"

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

// The swing turns at these angles (see swingStep).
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

void swingStep(float& swingAngle, bool& swingRising, float step) {
    if (swingAngle < swingLimit && swingRising) {
        swingAngle += step;
        if (swingAngle > swingTurn) swingRising = false;
    } else if (swingAngle > -swingLimit && !swingRising) {
        swingAngle -= step;
        if (swingAngle <= -swingTurn) swingRising = true;
    }
}

ObstacleField::ObstacleField(std::uint32_t carriedLastScore, const GapRandom& carriedRandom,
                             const FieldPictures& pictures)
    : lastScore(carriedLastScore), random(carriedRandom) {
    for (int k = 0; k < 5; ++k) barLooks[k] = {0, barLookHeight * k, barLookWidth, barLookHeight};

    // A picture that could not be read still gives the field its sprites:
    // the bars keep the size of their looks and still collide, and a ground
    // or hammer without a picture has no size (and a hammer never hits).
    ground.setPicture(PictureId::ground, pictures.ground);

    for (Sprite& hammer : hammers) {
        hammer.setPicture(PictureId::hammer, pictures.hammer);
        // Pivots at the top of the handle, a little above the picture.
        hammer.origin = {14.0f, -6.0f};
        hammer.scale = {hammerScale, hammerScale};
    }

    ground.position = {groundX, groundRestY};

    // One roll per row, in row order: the replayable gap sequence depends on it.
    for (int row = 0; row < 3; ++row) {
        rowCounted[row] = false;
        leftBars[row].setPicture(PictureId::bars, pictures.bars);
        leftBars[row].scale = {barScale, barScale};
        rightBars[row].setPicture(PictureId::bars, pictures.bars);
        rightBars[row].scale = {barScale, barScale};
        rollGap(row, static_cast<float>(rowStartHeights[row]));
        leftBars[row].rect = barLooks[0];
        rightBars[row].rect = barLooks[0];
    }

    placeHammers(hammers);
}

void ObstacleField::rollGap(int row, float height) {
    gapRoll = random.next() % gapRolls;
    const int left = gapStep * gapRoll + leftBase;
    leftBars[row].position = {static_cast<float>(left), height};
    rightBars[row].position = {static_cast<float>(left + rightShift + rightBarGap), height};
}

bool ObstacleField::advance(FloatRect craftBounds, std::int32_t* score, int difficulty) {
    if (ground.position.y < groundGoneY) ground.move(0.0f, static_cast<float>(scrollSpeed - 2));

    scoredThisFrame = false;

    for (int row = 0; row < 3; ++row) {
        leftBars[row].move(0.0f, scrollSpeed);
        rightBars[row].move(0.0f, scrollSpeed);
        leftBarBounds[row] = leftBars[row].globalBounds();
        rightBarBounds[row] = rightBars[row].globalBounds();

        // Counted before the row's own hit test: a row that reaches the
        // craft in the frame of the hit still scores.
        if (rightBars[row].position.y > countLine && !rowCounted[row]) {
            *score += 1;
            lastScore = static_cast<std::uint32_t>(*score);
            rowCounted[row] = true;
            scoredThisFrame = true;
        }

        if (intersects(craftBounds, leftBarBounds[row])) return true;
        if (intersects(craftBounds, rightBarBounds[row])) return true;

        if (leftBars[row].position.y > recycleLine) {
            recycleRow(row);
            rowCounted[row] = false;
        }

        // The hammers are placed and swung once for every row this loop
        // reaches, not once a frame: three swing steps a frame (fewer in
        // the frame of a bar's hit, which ends the loop), and row r is
        // tested against hammers turned r + 1 steps into the frame. The
        // swing's speed on the screen and every hammer hit come of that.
        if (hasHammers(difficulty)) {
            placeHammers(hammers);
            swingHammers(hammers, difficulty);
            leftHammerBounds[row] = hammers[row].globalBounds();
            rightHammerBounds[row] = hammers[row + 3].globalBounds();
            if (intersects(craftBounds, leftHammerBounds[row])) return true;
            if (intersects(craftBounds, rightHammerBounds[row])) return true;
        }
    }
    return false;
}

void ObstacleField::recycleRow(int row) {
    rollGap(row, recycleHeight);
    const int look = barLookForScore(lastScore);
    if (look >= 0) {
        rightBars[row].rect = barLooks[look];
        leftBars[row].rect = barLooks[look];
    }
    placeHammers(hammers);
}

void ObstacleField::placeHammers(Sprite* hammerSprites) {
    // Whole pixels, truncated toward zero (rows above the view have negative y).
    for (int row = 0; row < 3; ++row) {
        hammerX = static_cast<std::int32_t>(leftBars[row].position.x + leftHammerX);
        hammerY = static_cast<std::int32_t>(leftBars[row].position.y + hammerDrop);
        hammerSprites[row].position = {static_cast<float>(hammerX), static_cast<float>(hammerY)};
        hammerX = static_cast<std::int32_t>(rightBars[row].position.x + rightHammerX);
        hammerY = static_cast<std::int32_t>(rightBars[row].position.y + hammerDrop);
        hammerSprites[row + 3].position = {static_cast<float>(hammerX),
                                           static_cast<float>(hammerY)};
    }
}

void ObstacleField::swingHammers(Sprite* hammerSprites, int difficulty) {
    swingStep(swingAngle, swingRising, difficultyFigures[difficulty].hammerSwingStep);
    for (int i = 0; i < 6; ++i) hammerSprites[i].setRotation(swingAngle);
}

bool ObstacleField::deathFallStep() {
    if (fallSpeed <= lastFallSpeedStep) fallSpeed += 1;
    // The ground first sinks 3, 2, 1 px, then rises ever faster (up to 25 px).
    ground.move(0.0f, static_cast<float>(5 - fallSpeed));
    if (ground.position.y < groundRestY) ground.position = {groundX, groundRestY};
    scoredThisFrame = false;
    const float rise = static_cast<float>(-fallSpeed);
    for (int row = 0; row < 3; ++row) {
        leftBars[row].move(0.0f, rise);
        rightBars[row].move(0.0f, rise);
        hammers[row].move(0.0f, rise);
        hammers[row + 3].move(0.0f, rise);
    }
    return ground.position.y == groundRestY;
}

int ObstacleField::draw(Sprite* out, int difficulty) const {
    // Ground under everything; the bars cover the hammers' pivots.
    int n = 0;
    out[n++] = ground;
    if (hasHammers(difficulty))
        for (const Sprite& hammer : hammers) out[n++] = hammer;
    for (const Sprite& bar : leftBars) out[n++] = bar;
    for (const Sprite& bar : rightBars) out[n++] = bar;
    return n;
}
