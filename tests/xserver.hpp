// A desktop of its own for tests that run the real game: a private virtual X
// server, the game as a child process on it, screenshots of the root window,
// keys and buttons through XTEST, and what the server knows of the game's
// window and pointer.
//
// Each desktop starts its own Xvfb on a display number the server picks
// itself, so two tests at a time (or a test and the sanitizer build's copy
// of it) never share a keyboard or fight over focus.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// A rectangle of screen pixels, from its top-left corner.
struct Box {
    int x, y, width, height;
};

// One screenshot of the whole screen.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    Rgb at(int x, int y) const;
    // How many pixels of `box` pass `test`.
    int count(const Box& box, const std::function<bool(Rgb)>& test) const;
    // The smallest box around the pixels of `box` that pass `test`; empty
    // (width 0) when none does.
    Box bounds(const Box& box, const std::function<bool(Rgb)>& test) const;
    // Written as PNG, for a person to look at when a test fails.
    void save(const fs::path& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;  // 0x..RRGGBB, row by row (the top byte is not ours)
};

class VirtualDesktop {
public:
    // Whether the test keeps a connection to the server. With none the
    // server has no client but the programs started on it, and resets itself
    // whenever the last of them leaves, as a bare `xinit` or kiosk session's
    // does; nothing here but name() works on it then.
    enum class Watched { yes, no };

    // Starts the server with one screen of `geometry` (WIDTHxHEIGHTxDEPTH),
    // and `extra` arguments for it; throws when it does not come up.
    explicit VirtualDesktop(const std::string& geometry = "1920x1080x24",
                            const std::vector<std::string>& extra = {},
                            Watched watched = Watched::yes);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    const std::string& name() const { return name_; }  // for DISPLAY, e.g. ":3"
    int screenWidth() const;
    int screenHeight() const;

    Picture screenshot();

    // Key by its X keysym name ("Return", "space", "Left", ...).
    void key(const std::string& keysym, bool down);
    // Down and up again `milliseconds` later, timed by the server itself, so
    // a busy test process cannot stretch the press.
    void tapKey(const std::string& keysym, int milliseconds);
    void button(int number, bool down);
    // The pointer to (x, y) of the screen.
    void movePointer(int x, int y);

    struct TopWindow {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        std::string title;
    };
    // The one mapped top-level window larger than a pixel (SFML keeps some
    // 1 x 1 helper windows unmapped), if there is one.
    std::optional<TopWindow> topWindow();

    // Whether the pointer's current image is fully transparent.
    bool pointerInvisible();
    // The polite close request a window manager sends: WM_DELETE_WINDOW.
    void requestClose(unsigned long window);

    // The server goes away under its clients, as when it is killed or the
    // session ends; nothing of this object works afterwards.
    void stop();

private:
    struct SharedImage;
    pid_t server_ = -1;
    std::string name_;
    void* display_ = nullptr;  // Display*, kept out of this header
    // Screenshots through shared memory: a whole screen over the socket
    // takes a tenth of a second on a busy machine, too slow to watch a game.
    std::unique_ptr<SharedImage> shared_;
};

// The real game, started in `dir` (where its data/ is) on `desktop`; or the
// program `program` with `args`, started in `cwd`, its output kept in `dir`.
class GameProcess {
public:
    GameProcess(const fs::path& dir, const VirtualDesktop& desktop,
                const std::map<std::string, std::string>& env = {},
                const fs::path& program = VANTREL_GAME, const std::vector<std::string>& args = {},
                const fs::path& cwd = {});
    ~GameProcess();  // kills the game when it is still running
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit code once the game has ended (128 + signal when killed).
    std::optional<int> exitCode();
    std::string errors() const;  // its standard error so far
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    fs::path dir_;
};

// Polls `condition` every `every` until it holds or `seconds` have passed;
// true if it held. The bounds are generous on purpose: a loaded machine or a
// sanitizer build is slow, and a fast one returns at the first poll that
// sees the change.
template <class Condition>
bool waitUntil(Condition condition, double seconds,
               std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(every);
    }
}
