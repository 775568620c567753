// The desktop's game controllers, as SFML numbers their buttons and axes,
// read into what the rules' keys take from a controller (controls.hpp).
//
// SFML gives a pad's buttons in the order its driver lists them, which is
// not one layout for all pads: on Linux (and through Windows' joystick API)
// an Xbox-style pad lists A, B, X, Y, LB, RB, Back, Start, then the maker's
// button and the sticks' clicks, so Back is button 6; a PlayStation-style
// pad lists its triggers as buttons too, before Share / Select, so that
// Back is button 8 there, on pads of 13 buttons or more. Every other
// button is the press. The d-pad is the PovX / PovY axes (PovY positive
// up, as SFML gives it), the left stick the X / Y axes (Y positive down);
// either, past half way, is an arrow.
#pragma once

#include "controls.hpp"

PadReading controllerKeys(unsigned int buttonCount, const bool* buttons, float x, float y,
                          float povX, float povY);

// Every connected controller, asked afresh and joined.
PadReading readControllers();
