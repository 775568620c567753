// The player's flight. See flight.hpp.
#include "flight.hpp"

#include "game.hpp"
#include "pictures.hpp"
#include "sound.hpp"

namespace {

// The craft's frames alternate, and "PLAY!" blinks, every tenth of a second
// of real time: the one animation of the game not counted in frames.
const sf::Time animationTick = sf::seconds(0.1f);

// The tumble sinks the craft 10 px a step from its flying height until it
// lies at 890, just above the ground.
constexpr float tumbleSink = 10.0f;
constexpr float tumbleFloor = 885.0f;

void steerAhead(Game& game) {
    const std::int16_t cap = game.driftSpeedCaps[game.difficulty];
    const float accel = game.driftAccels[game.difficulty];
    if (game.facingLeft)
        steerLeft(game.tilt, game.driftSpeed, cap, accel);
    else
        steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
}

}  // namespace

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

void startRun(Game& game) {
    game.craft.setPosition(craftWaitingX, craftRunY);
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
            loadCraftPicture(game, assetPath(game, "Razaze.png"));
            game.pressLatch = true;
            steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
        } else {
            loadCraftPicture(game, assetPath(game, "Razaze2.png"));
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
    if (game.animElapsed > animationTick) {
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
    if (game.craft.getPosition().y < tumbleFloor) game.craft.move(0.0f, tumbleSink);
    return settled;
}

void parkCraft(Game& game) {
    game.craft.setPosition(craftWaitingX, craftWaitingY);
    game.craft.setRotation(0.0f);
}
