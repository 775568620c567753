// The browser's keys. See input.hpp.
#include "input.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "speakers.hpp"

namespace {

struct KeyName {
    const char* code;  // KeyboardEvent.code: where the key is, whatever the layout
    Input::Source source;
};

const KeyName keyNames[] = {
    {"Space", Input::space},         {"Enter", Input::enter},    {"NumpadEnter", Input::enter},
    {"Backspace", Input::backSpace}, {"ArrowLeft", Input::left}, {"ArrowRight", Input::right},
    {"ArrowUp", Input::up},          {"ArrowDown", Input::down},
};

const KeyName* keyOf(const EmscriptenKeyboardEvent* event) {
    for (const KeyName& key : keyNames)
        if (std::strcmp(event->code, key.code) == 0) return &key;
    return nullptr;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* user) {
    auto* input = static_cast<Input*>(user);
    if (input->speakers) input->speakers->allowAudio();
    const KeyName* key = keyOf(event);
    if (!key) return EM_FALSE;  // the browser's own keys (F11, Escape, ...) stay its own
    if (!event->repeat) input->press(key->source);
    return EM_TRUE;  // no scrolling by Space or the arrows, no going back by BackSpace
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* user) {
    const KeyName* key = keyOf(event);
    if (!key) return EM_FALSE;
    static_cast<Input*>(user)->release(key->source);
    return EM_TRUE;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void* user) {
    auto* input = static_cast<Input*>(user);
    if (input->speakers) input->speakers->allowAudio();
    if (event->button != 0) return EM_FALSE;
    input->press(Input::mouse);
    return EM_FALSE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* event, void* user) {
    if (event->button == 0) static_cast<Input*>(user)->release(Input::mouse);
    return EM_FALSE;
}

EM_BOOL onTouchStart(int, const EmscriptenTouchEvent*, void* user) {
    static_cast<Input*>(user)->press(Input::touch);
    // No mouse events made up from the touch afterwards, and no zoom by a
    // double tap: a tap is the press, once.
    return EM_TRUE;
}

EM_BOOL onTouchEnd(int, const EmscriptenTouchEvent* event, void* user) {
    auto* input = static_cast<Input*>(user);
    // Browsers let audio start at the end of a tap, not at its start.
    if (input->speakers) input->speakers->allowAudio();
    // The event lists the touches still down and, marked, those that ended.
    int stillDown = 0;
    for (int i = 0; i < event->numTouches; ++i)
        if (!event->touches[i].isChanged) ++stillDown;
    if (stillDown == 0) input->release(Input::touch);
    return EM_TRUE;
}

// A window that loses the keyboard never hears the releases.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<Input*>(user)->releaseAll();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    if (event->hidden) static_cast<Input*>(user)->releaseAll();
    return EM_FALSE;
}

// Every connected pad, joined: a button held on any pad is held.
PadReading readPads() {
    PadReading all;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return all;
    const int pads = emscripten_get_num_gamepads();
    for (int p = 0; p < pads; ++p) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(p, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        bool buttons[64];
        const int count = pad.numButtons < 64 ? pad.numButtons : 64;
        for (int b = 0; b < count; ++b) buttons[b] = pad.digitalButton[b] != 0;
        all |= gamepadKeys(std::strcmp(pad.mapping, "standard") == 0, buttons, count, pad.axis,
                           pad.numAxes < 64 ? pad.numAxes : 64);
    }
    return all;
}

// The page's menu buttons (shell.html names each one's key in data-key)
// call in here; their presses are theirs, never the game's press.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, listenToPageButtons, (Input * input), {
    var keys = { enter: 0, backSpace: 1, left: 2, right: 3, up: 4, down: 5 };
    Module.vantrelButton = function(key, down) {
        if (keys[key] != null) Module._vantrel_page_button(input, keys[key], down ? 1 : 0);
    };
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_page_button(Input* input, int key, int down) {
    if (key < 0 || key >= menuKeyCount) return;
    if (down) {
        input->pressButton(static_cast<MenuKey>(key));
    } else {
        input->releaseButton(static_cast<MenuKey>(key));
        // The end of a tap is a moment browsers let a page's audio start.
        if (input->speakers) input->speakers->allowAudio();
    }
}

PadReading gamepadKeys(bool standard, const bool* buttons, int buttonCount, const double* axes,
                       int axisCount) {
    PadReading pad;
    if (!standard) {
        for (int b = 0; b < buttonCount; ++b) pad.press = pad.press || buttons[b];
        return pad;
    }
    auto held = [&](int b) { return b < buttonCount && buttons[b]; };
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) pad.press = pad.press || held(b);
    pad.back = held(8);
    const double x = axisCount > 0 ? axes[0] : 0.0;
    const double y = axisCount > 1 ? axes[1] : 0.0;
    pad.up = held(12) || y < -stickArrowAt;
    pad.down = held(13) || y > stickArrowAt;
    pad.left = held(14) || x < -stickArrowAt;
    pad.right = held(15) || x > stickArrowAt;
    return pad;
}

void Input::listen(const char* pressArea, Speakers* speakersToWake) {
    speakers = speakersToWake;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(window, this, EM_FALSE, onKeyDown);
    emscripten_set_keyup_callback(window, this, EM_FALSE, onKeyUp);
    emscripten_set_mousedown_callback(pressArea, this, EM_FALSE, onMouseDown);
    emscripten_set_mouseup_callback(document, this, EM_FALSE, onMouseUp);
    emscripten_set_touchstart_callback(pressArea, this, EM_FALSE, onTouchStart);
    emscripten_set_touchend_callback(pressArea, this, EM_FALSE, onTouchEnd);
    emscripten_set_touchcancel_callback(pressArea, this, EM_FALSE, onTouchEnd);
    emscripten_set_blur_callback(window, this, EM_FALSE, onBlur);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    listenToPageButtons(this);
}

void Input::press(Source source) {
    held_[source] = true;
    pressedSince_[source] = true;
}

void Input::release(Source source) { held_[source] = false; }

void Input::releaseAll() {
    for (bool& held : held_) held = false;
    for (bool& held : buttonHeld_) held = false;
}

void Input::pressButton(MenuKey key) {
    buttonHeld_[key] = true;
    buttonTapped_[key] = true;
}

void Input::releaseButton(MenuKey key) { buttonHeld_[key] = false; }

Keys Input::sample() {
    bool on[sourceCount];
    for (int s = 0; s < sourceCount; ++s) {
        on[s] = held_[s] || pressedSince_[s];
        pressedSince_[s] = false;
    }
    Keys keys;
    keys.space = on[space];
    keys.mouse = on[mouse];
    // A tap is the "pad" of the rules' keys, as a pad's press buttons are.
    keys.pad = on[touch];
    keys.enter = on[enter];
    keys.backSpace = on[backSpace];
    keys.left = on[left];
    keys.right = on[right];
    keys.up = on[up];
    keys.down = on[down];
    return keys;
}

ControlReading Input::controls() {
    ControlReading controls;
    controls.pad = readPads();
    for (int k = 0; k < menuKeyCount; ++k) {
        controls.held[k] = buttonHeld_[k];
        controls.tapped[k] = buttonTapped_[k];
        buttonTapped_[k] = false;
    }
    return controls;
}
