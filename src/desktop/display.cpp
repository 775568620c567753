// The X display. See display.hpp.
#include "display.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The check's own connection, held until the process ends. An X server
// whose last client leaves resets itself, and a connection made during the
// reset fails; SFML opens and closes its connection more than once while it
// makes the window, and answers a failed one with abort(). While this one
// is open the server always has a client of ours, so the display the check
// found is the display the window gets. Never closed: the end of the
// process closes it, after SFML's last use.
Display* held = nullptr;

}  // namespace

std::string displayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "no X display (DISPLAY is unset)";
    if (!held) held = XOpenDisplay(nullptr);
    if (!held) return std::string("cannot reach the X display \"") + name + "\"";
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(held, &errorBase, &eventBase)) {
        XCloseDisplay(held);
        held = nullptr;
        return std::string("the X display \"") + name + "\" offers no OpenGL (GLX)";
    }
    return "";
}

namespace {

// Xlib's handler of a lost display is a plain function that is given
// nothing of ours, so what it says and the status it ends with wait here.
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
