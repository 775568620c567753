// The desktop's game controllers. See controllers.hpp.
#include "controllers.hpp"

#include <SFML/Window/Joystick.hpp>
#include <algorithm>

// Turns one controller's raw state into a PadReading without asking SFML for anything;
// readControllers does the asking, once per connected pad, and joins the results.
PadReading controllerKeys(unsigned int buttonCount, const bool* buttons, float x, float y,
                          float povX, float povY) {
    PadReading pad;
    // With 12 buttons Back is number 6, with 13 it is number 8. A pad of six buttons or fewer has
    // no Back, and each of its buttons is a press.
    const unsigned int back = buttonCount >= 13 ? 8 : 6;
    for (unsigned int b = 0; b < buttonCount; ++b) {
        if (!buttons[b]) continue;
        if (b == back)
            pad.back = true;
        else
            pad.press = true;
    }
    // SFML's axes run from -100 to 100.
    const float at = static_cast<float>(stickArrowAt) * 100.0f;
    pad.left = x < -at || povX < -at;
    pad.right = x > at || povX > at;
    // The signs differ because the stick's Y grows downwards and PovY upwards.
    pad.up = y < -at || povY > at;
    pad.down = y > at || povY < -at;
    return pad;
}

PadReading readControllers() {
    using sf::Joystick;
    PadReading all;
    Joystick::update();
    for (unsigned int j = 0; j < Joystick::Count; ++j) {
        if (!Joystick::isConnected(j)) continue;
        // A named unsigned constant, as std::min needs both arguments of one type.
        constexpr unsigned int most = Joystick::ButtonCount;
        bool buttons[most] = {};
        const unsigned int count = std::min(Joystick::getButtonCount(j), most);
        for (unsigned int b = 0; b < count; ++b) buttons[b] = Joystick::isButtonPressed(j, b);
        auto axis = [&](Joystick::Axis a) {
            // A missing axis reads as centred, so it gives no arrow.
            return Joystick::hasAxis(j, a) ? Joystick::getAxisPosition(j, a) : 0.0f;
        };
        all |= controllerKeys(count, buttons, axis(Joystick::X), axis(Joystick::Y),
                              axis(Joystick::PovX), axis(Joystick::PovY));
    }
    return all;
}
