// The X display. See display.hpp.
#include "display.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::string displayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "no X display (DISPLAY is unset)";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::string("cannot reach the X display \"") + name + "\"";
    int errorBase = 0, eventBase = 0;
    const bool glx = glXQueryExtension(display, &errorBase, &eventBase);
    XCloseDisplay(display);
    if (!glx) return std::string("the X display \"") + name + "\" offers no OpenGL (GLX)";
    return "";
}

namespace {

const char* endingProgram = "vantrel";
int endingStatus = 0;

// Xlib ends the process itself when this returns, through exit() and every
// destructor, while the library's audio thread still runs: the audio
// library's teardown then sometimes aborts. So the program ends here,
// without them.
int displayWentAway(Display*) {
    const char* tail = ": the display went away; the game ends\n";
    ssize_t ignored = ::write(2, endingProgram, std::strlen(endingProgram));
    ignored = ::write(2, tail, std::strlen(tail));
    (void)ignored;
    ::_exit(endingStatus);
}

}  // namespace

void endWhenTheDisplayGoes(const char* program, int status) {
    endingProgram = program;
    endingStatus = status;
    XSetIOErrorHandler(displayWentAway);
}
