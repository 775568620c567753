// A desktop of its own for tests that run the real game. See xserver.hpp.
#include "xserver.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "exit_status.hpp"

// Starts a private Xvfb, talks to it over one Xlib connection, and runs a child program whose
// DISPLAY points at it. Input goes in as XTEST requests and is synced before the call returns, and
// what the child drew comes back as a Picture to count pixels in. Calls that use the connection
// need a desktop built with Watched::yes and not yet stopped. Both kinds of child process have
// their arguments prepared before fork and are collected with waitpid.
extern char** environ;

namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// A window may vanish between two requests (the game is quitting); such
// errors are expected and must not end the test program. The count tells
// whether a request just made failed.
int xErrors = 0;
// Xlib's default handler would end the process. Errors arrive later than the request that caused
// them, so comparing the count before and after means something only once XSync has run in
// between.
int countXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

// The pointers lead into `strings` itself, so that vector must stay alive and unchanged until
// exec. The closing null is how exec finds the end of the list.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Waits for a child for up to `seconds`; its status, or nothing.
std::optional<int> reap(pid_t pid, double seconds) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, which keeps the poll going. Only
    // the child's own pid counts as ended.
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) return std::nullopt;
    return exitStatusOf(status);
}

}  // namespace

// ---------------------------------------------------------------- pictures

Picture::Picture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

// No range check here: x and y must lie inside the picture, which count and bounds ensure by
// clipping. A pixel 0x00ff8040 gives {255, 128, 64}.
Rgb Picture::at(int x, int y) const {
    const std::uint32_t p = pixels_[std::size_t(y) * width_ + x];
    return {int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
}

int Picture::count(const Box& box, const std::function<bool(Rgb)>& test) const {
    int n = 0;
    // The box may hang over the edges: x = -5 with width 20 looks at columns 0 to 14. A box wholly
    // outside counts nothing.
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, height_); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, width_); ++x)
            n += test(at(x, y));
    return n;
}

Box Picture::bounds(const Box& box, const std::function<bool(Rgb)>& test) const {
    // The edges start inside out, so the first passing pixel sets all four, and right is still -1
    // only when none passed.
    int left = width_, top = height_, right = -1, bottom = -1;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, height_); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, width_); ++x)
            if (test(at(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 0, 0};
    // Both edges are inclusive, hence the + 1: a single pixel at x = 7 has left = right = 7 and
    // width 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

void Picture::save(const fs::path& path) const {
    std::vector<sf::Uint8> rgba(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // The casts keep the low eight bits, so 0x00ff8040 becomes the bytes ff, 80, 40. Alpha is
        // set to 255 because the top byte of a screen pixel carries no opacity.
        rgba[4 * i] = sf::Uint8(pixels_[i] >> 16);
        rgba[4 * i + 1] = sf::Uint8(pixels_[i] >> 8);
        rgba[4 * i + 2] = sf::Uint8(pixels_[i]);
        rgba[4 * i + 3] = 255;
    }
    sf::Image image;
    image.create(unsigned(width_), unsigned(height_), rgba.data());
    image.saveToFile(path.string());
}

// ---------------------------------------------------------------- the server

struct VirtualDesktop::SharedImage {
    Display* display;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;

    // Stays empty (image null) when the server or the machine cannot share.
    explicit SharedImage(Display* d) : display(d) {
        if (!XShmQueryExtension(d)) return;
        // Created without data, because the size of the segment depends on the row length that
        // Xlib chooses for this image.
        image =
            XShmCreateImage(d, DefaultVisual(d, 0), unsigned(DefaultDepth(d, 0)), ZPixmap, nullptr,
                            &segment, unsigned(DisplayWidth(d, 0)), unsigned(DisplayHeight(d, 0)));
        if (!image) return;
        segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height,
                               IPC_CREAT | 0600);
        if (segment.shmid >= 0)
            segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // shmat reports failure as -1, not as null. A segment that was created but not mapped is
        // removed by hand, as System V memory would otherwise outlive the process.
        if (segment.shmid < 0 || segment.shmaddr == reinterpret_cast<char*>(-1)) {
            if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
            XDestroyImage(image);
            image = nullptr;
            return;
        }
        image->data = segment.shmaddr;
        segment.readOnly = False;
        const int errorsBefore = xErrors;
        // The attach is only queued here. A refusal comes back as an X error, so the sync must run
        // before the count is compared.
        XShmAttach(d, &segment);
        XSync(d, False);
        // Marked for removal now, so it goes once both sides have let go.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (xErrors != errorsBefore) release(false);
    }
    ~SharedImage() { release(true); }

    // The server lets go first, and the sync makes sure it has, before the memory is unmapped
    // here. `attached` is false when the server refused the segment, so there is nothing to
    // detach. Clearing `image` makes a second call do nothing, as when the destructor follows a
    // failed attach.
    void release(bool attached) {
        if (!image) return;
        if (attached) XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
};

VirtualDesktop::VirtualDesktop(const std::string& geometry, const std::vector<std::string>& extra,
                               Watched watched) {
    // The server picks a free display number itself and writes it to this
    // pipe once it accepts connections: no guessing, no race with others.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // -displayfd names the pipe's write end by number. The child inherits that descriptor through
    // both fork and exec.
    std::vector<std::string> args = {
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv = cStrings(args);
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no stray server if the test dies
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        execvp("Xvfb", argv.data());
        // _exit rather than exit, so the copy of the test program runs no exit handlers and
        // flushes no inherited output a second time.
        _exit(127);
    }
    // The parent must drop its write end. Otherwise a server that dies early would leave the pipe
    // open, and the poll below would sit out its full minute instead of seeing the end of the
    // file.
    close(fds[1]);
    try {
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // The newline proves the number is complete: "12" without it could be the start of a
        // longer one.
        if (number.empty() || c != '\n') throw std::runtime_error("Xvfb did not come up");
        name_ = ":" + number;
        // An unwatched desktop leaves display_ and shared_ null, which stop() allows for.
        if (watched == Watched::no) return;

        // Installed before SharedImage is built, since that relies on the error count. The handler
        // holds for the whole process, not for one connection.
        XSetErrorHandler(countXError);
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) throw std::runtime_error("cannot connect to Xvfb on " + name_);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy(display_), &event, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST");
        if (!XFixesQueryExtension(dpy(display_), &event, &error))
            throw std::runtime_error("the X server has no XFIXES");
        shared_ = std::make_unique<SharedImage>(dpy(display_));
    } catch (...) {
        stop();  // the destructor does not run for a constructor that throws
        throw;
    }
}

VirtualDesktop::~VirtualDesktop() { stop(); }

// The shared image goes first because releasing it still talks over the connection. Each handle is
// reset afterwards, so the destructor may follow an explicit stop().
void VirtualDesktop::stop() {
    shared_.reset();
    if (display_) XCloseDisplay(dpy(display_));
    display_ = nullptr;
    if (server_ > 0) {
        kill(server_, SIGTERM);
        // Tests whether the server ended at all, not its exit status: a status of 0 is still a
        // value in the optional.
        if (!reap(server_, 10)) {
            kill(server_, SIGKILL);
            reap(server_, 10);
        }
    }
    server_ = -1;
}

int VirtualDesktop::screenWidth() const { return DisplayWidth(dpy(display_), 0); }
int VirtualDesktop::screenHeight() const { return DisplayHeight(dpy(display_), 0); }

Picture VirtualDesktop::screenshot() {
    Display* d = dpy(display_);
    const int w = screenWidth(), h = screenHeight();
    XImage* image = nullptr;
    // Falls through to XGetImage when sharing was never set up or this one request fails. If that
    // fails too, the caller gets an empty Picture.
    if (shared_->image && XShmGetImage(d, DefaultRootWindow(d), shared_->image, 0, 0, AllPlanes))
        image = shared_->image;
    else
        image =
            XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                       image->green_mask == 0xff00 && image->blue_mask == 0xff;
    // Copied row by row because a row of the image may be padded beyond 4 * w bytes. Other pixel
    // layouts take the slow way through XGetPixel.
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = &pixels[std::size_t(y) * w];
        if (plain) {
            std::memcpy(row, image->data + std::size_t(y) * image->bytes_per_line, 4 * w);
        } else {
            for (int x = 0; x < w; ++x) row[x] = std::uint32_t(XGetPixel(image, x, y)) & 0xffffff;
        }
    }
    // The shared image is kept for the next screenshot; only one made by XGetImage is destroyed
    // here.
    if (image != shared_->image) XDestroyImage(image);
    return Picture(w, h, std::move(pixels));
}

namespace {

// Finds the key only, not the modifiers: "A" gives the same key as "a", and no Shift is pressed
// for it.
KeyCode keyCode(Display* d, const std::string& keysym) {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    if (code == 0) throw std::runtime_error("no key for " + keysym);
    return code;
}

}  // namespace

void VirtualDesktop::key(const std::string& keysym, bool down) {
    Display* d = dpy(display_);
    XTestFakeKeyEvent(d, keyCode(d, keysym), down, CurrentTime);
    // On return the server has handled the event, but the game may not have read it yet. A key
    // sent down stays down until a call sends it up.
    XSync(d, False);
}

void VirtualDesktop::tapKey(const std::string& keysym, int milliseconds) {
    Display* d = dpy(display_);
    // Looked up before anything is sent, so an unknown key throws without leaving one pressed.
    const KeyCode code = keyCode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // XTEST's delay: the server holds this request back for that long.
    XTestFakeKeyEvent(d, code, False, static_cast<unsigned long>(milliseconds));
    // The sync waits behind the delayed release, so the call lasts about as long as the press.
    XSync(d, False);
}

void VirtualDesktop::button(int number, bool down) {
    Display* d = dpy(display_);
    XTestFakeButtonEvent(d, unsigned(number), down, CurrentTime);
    XSync(d, False);
}

void VirtualDesktop::movePointer(int x, int y) {
    Display* d = dpy(display_);
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
}

std::optional<VirtualDesktop::TopWindow> VirtualDesktop::topWindow() {
    Display* d = dpy(display_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return {};
    std::optional<TopWindow> found;
    // XQueryTree lists children from the bottom of the stack up, so the lowest window that
    // qualifies is taken.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        // The window may have gone since the list was made; it is skipped.
        if (!XGetWindowAttributes(d, children[i], &a)) continue;
        if (a.map_state != IsViewable || a.width <= 1 || a.height <= 1) continue;
        TopWindow w;
        w.id = children[i];
        w.x = a.x, w.y = a.y, w.width = a.width, w.height = a.height;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            w.title = name;
            XFree(name);
        }
        found = w;
    }
    if (children) XFree(children);
    return found;
}

bool VirtualDesktop::pointerInvisible() {
    XFixesCursorImage* image = XFixesGetCursorImage(dpy(display_));
    // Without an image nothing is known, and the answer is "not invisible".
    if (!image) return false;
    bool invisible = true;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24 & 0xff) != 0) invisible = false;
    XFree(image);
    return invisible;
}

void VirtualDesktop::requestClose(unsigned long window) {
    Display* d = dpy(display_);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 means the data goes in `l`, whose elements are longs even where a long has 64
    // bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. That client
    // decides whether to quit, so a caller still has to wait for the exit.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

// ---------------------------------------------------------------- the game

GameProcess::GameProcess(const fs::path& dir, const VirtualDesktop& desktop,
                         const std::map<std::string, std::string>& env, const fs::path& program,
                         const std::vector<std::string>& extraArgs, const fs::path& cwd)
    : dir_(dir) {
    std::map<std::string, std::string> all = env;
    // Set after copying `env`, so the desktop's name wins over a DISPLAY given there.
    all["DISPLAY"] = desktop.name();
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited variables that `all` sets anew are left out, so "DISPLAY=:0" does not stand
        // beside "DISPLAY=:3".
        if (!all.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
    std::vector<char*> envp = cStrings(entries);
    std::vector<std::string> args = {"vantrel"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const std::string where = (cwd.empty() ? dir : cwd).string();
    std::vector<char*> argv = cStrings(args);
    const std::string out = (dir / "game-output.txt").string();
    const std::string err = (dir / "game-errors.txt").string();

    pid_ = fork();
    if (pid_ == 0) {
        // Linux sends this signal when the thread that forked ends, not only when the whole
        // process does.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(where.c_str()) != 0) _exit(127);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1), dup2(e, 2);
        execve(program.c_str(), argv.data(), envp.data());
        // A program that cannot be started does not make the constructor throw; it shows up later
        // as exit code 127.
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

GameProcess::~GameProcess() {
    // Asking exitCode() first matters: once a child has been collected, its pid may belong to
    // another process and must not be signalled.
    if (pid_ > 0 && !exitCode()) {
        kill(pid_, SIGKILL);
        reap(pid_, 30);
    }
}

std::optional<int> GameProcess::exitCode() {
    if (!exitCode_ && pid_ > 0) {
        int status = 0;
        // waitpid hands out a status only once, so it is kept for later calls. A game ended by
        // signal 11 gives 128 + 11 = 139.
        if (waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = exitStatusOf(status);
    }
    return exitCode_;
}

std::string GameProcess::errors() const {
    // Opened afresh at each call, so it can be read while the game is still writing. A missing
    // file gives an empty string.
    std::ifstream in(dir_ / "game-errors.txt");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
