// The menu keys of controllers and page buttons. See controls.hpp.
#include "controls.hpp"

#include "game.hpp"
#include "screens.hpp"

// Folds one controller's reading into another field by field, so a button down on either counts as
// down.
PadReading& PadReading::operator|=(const PadReading& other) {
    press = press || other.press;
    back = back || other.back;
    left = left || other.left;
    right = right || other.right;
    up = up || other.up;
    down = down || other.down;
    return *this;
}

BackMeans backMeans(const GameState& game) {
    // During a run, start-up or the death sequence Back stands for no key.
    if (game.stage != Stage::frame || !game.waitingToStart) return BackMeans::nothing;
    return game.inMainMenu ? BackMeans::enter : BackMeans::backSpace;
}

void MenuKeyFeed::feed(const GameState& game, std::int64_t nowUs, const ControlReading& controls,
                       Keys& keys) {
    const PadReading& pad = controls.pad;
    // Only the step where Back goes down picks the meaning, so a Back pressed during a run and
    // still held on the menu stays nothing until let go.
    if (pad.back && !backWasDown_) back_ = backMeans(game);
    if (!pad.back) back_ = BackMeans::nothing;
    backWasDown_ = pad.back;
    const bool padDown[menuKeyCount] = {back_ == BackMeans::enter,
                                        back_ == BackMeans::backSpace,
                                        pad.left,
                                        pad.right,
                                        pad.up,
                                        pad.down};

    // The menus' clock as the step about to run reads it.
    const std::int64_t elapsedUs = nowUs - game.menuKeyClockStartUs;
    // Same order as MenuKey and padDown, since one index k runs through them all.
    bool* const out[menuKeyCount] = {&keys.enter, &keys.backSpace, &keys.left,
                                     &keys.right, &keys.up,        &keys.down};
    for (int k = 0; k < menuKeyCount; ++k) {
        if (controls.tapped[k] || (padDown[k] && !padWasDown_[k])) owed_[k] = true;
        padWasDown_[k] = padDown[k];
        const bool down = controls.held[k] || padDown[k] || owed_[k];
        const std::int64_t spacingUs = k == menuEnter ? enterSpacingUs : settingsKeySpacingUs;
        // Cleared only after `down` was worked out, so the step that settles the debt still
        // reports the key; at exactly the spacing it stays owed.
        if (down && elapsedUs > spacingUs) owed_[k] = false;
        *out[k] = *out[k] || down;
    }
    keys.pad = keys.pad || pad.press;
}
