// The player's flight. See flight.hpp.
#include "flight.hpp"

#include "builder.hpp"
#include "game.hpp"

namespace {

// The tumble sinks the craft 10 px a step from its flying height until it
// lies at 890, just above the ground.
constexpr float tumbleSink = 10.0f;
// The height is tested before each step, so the craft comes to rest past it: from 800, the step at
// 880 is still taken and ends at 890, nine steps in all.
constexpr float tumbleFloor = 885.0f;

// One steering step the way the craft already faces, for frames without a new press. The
// difficulty indexes arrays of three, so it must be 0 to 2.
void steerAhead(GameState& game) {
    const std::int16_t cap = game.driftSpeedCaps[game.difficulty];
    const float accel = game.driftAccels[game.difficulty];
    if (game.facingLeft)
        steerLeft(game.tilt, game.driftSpeed, cap, accel);
    else
        steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
}

}  // namespace

// A turn does not reverse the drift at once: at -8 with an acceleration of 1, the craft slides
// left for seven more frames, stands still at the eighth and only then moves right.
void steerRight(std::int16_t& tilt, float& driftSpeed, bool& facingLeft, std::int16_t cap,
                float accel) {
    if (tilt <= 24) tilt = static_cast<std::int16_t>(tilt + 3);
    if (driftSpeed < cap) driftSpeed += accel;
    // A flip to the right relies on this line, as flyRunFrame does not clear the flag itself; for
    // a flip to the left it sets the flag before it calls steerLeft.
    facingLeft = false;
}

void steerLeft(std::int16_t& tilt, float& driftSpeed, std::int16_t cap, float accel) {
    if (tilt >= -24) tilt = static_cast<std::int16_t>(tilt - 3);
    if (driftSpeed > -cap) driftSpeed -= accel;
}

// A tilt of 27 passes 174 and stops at 181, after 22 steps.
std::int16_t tumbleTilt(std::int16_t tilt) {
    return tilt <= 179 ? static_cast<std::int16_t>(tilt + 7) : tilt;
}

void showCraftPicture(GameState& game, int facing) {
    const PictureId picture = facing ? PictureId::craftLeft : PictureId::craftRight;
    // The name is noted even when the picture was not loaded, so it tells what was asked for, not
    // what is shown.
    game.craftImage = pictureFile(picture);
    // The craft has one texture that each flip loads its picture into; a
    // load that fails leaves the texture with what it held.
    if (game.assets.of(picture).loaded()) game.craft.picture = picture;
}

void startRun(GameState& game) {
    game.craft.position = {craftWaitingX, craftRunY};
    game.score = 0;
    steerAhead(game);
    game.craft.move(game.driftSpeed, 0.0f);
    // pressLatch stays as it is: a press still held next frame is a flip.
    game.waitingToStart = false;
}

void flyRunFrame(GameState& game, const Keys& keys, FrameBuilder& out) {
    const std::int16_t cap = game.driftSpeedCaps[game.difficulty];
    const float accel = game.driftAccels[game.difficulty];
    // The latch makes one press one flip: it is set by the flip and cleared only in a frame with
    // nothing held.
    if (keys.pressDown() && !game.pressLatch) {
        out.play(Effect::flip);
        if (game.facingLeft) {
            showCraftPicture(game, 0);
            game.pressLatch = true;
            steerRight(game.tilt, game.driftSpeed, game.facingLeft, cap, accel);
        } else {
            showCraftPicture(game, 1);
            game.facingLeft = true;
            game.pressLatch = true;
            steerLeft(game.tilt, game.driftSpeed, cap, accel);
        }
    } else {
        if (!keys.pressDown()) game.pressLatch = false;
        steerAhead(game);
    }
    game.craft.move(game.driftSpeed, 0.0f);
    game.waitingToStart = false;
}

void animateCraft(GameState& game, std::int64_t nowUs) {
    game.craft.setRotation(game.tilt);
    if (game.animElapsedUs > animationTickUs) {
        if (game.craft.rect == game.craftFrames[0]) {
            game.playText.color = colors::red;
            game.craft.rect = game.craftFrames[1];
        } else {
            game.playText.color = colors::transparent;
            game.craft.rect = game.craftFrames[0];
        }
        // Restarted from now, not moved on by one tick, so a slow frame is not followed by a burst
        // of changes.
        game.animClockStartUs = nowUs;
    }
}

// The field must hold a value here. The result tells that the ground is back, whether or not the
// craft has finished sinking or turning.
bool tumbleStep(GameState& game, FrameBuilder& out) {
    game.tilt = tumbleTilt(game.tilt);
    game.craft.setRotation(game.tilt);
    const bool settled = game.field->deathFallStep();
    if (settled) out.play(Effect::hit);
    if (game.craft.position.y < tumbleFloor) game.craft.move(0.0f, tumbleSink);
    return settled;
}

void parkCraft(GameState& game) {
    game.craft.position = {craftWaitingX, craftWaitingY};
    game.craft.setRotation(0.0f);
}
