// The game itself: the rules' frame loop on the machine's own keyboard,
// mouse, controllers, clock, window and speakers, after the command line and
// the lookup of the game's data folder and the player's score file.
#include <SFML/System.hpp>
#include <SFML/Window.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "controllers.hpp"
#include "desktop.hpp"
#include "display.hpp"
#include "loop.hpp"
#include "options.hpp"
#include "pacer.hpp"
#include "places.hpp"
#include "scorefile.hpp"
#include "sessions.hpp"

namespace {

// The keyboard and the mouse as they are now (the controllers: controls()).
Keys keysNow() {
    using sf::Keyboard;
    Keys keys;
    keys.space = Keyboard::isKeyPressed(Keyboard::Space);
    keys.mouse = sf::Mouse::isButtonPressed(sf::Mouse::Left);
    keys.enter = Keyboard::isKeyPressed(Keyboard::Return);
    keys.backSpace = Keyboard::isKeyPressed(Keyboard::BackSpace);
    keys.left = Keyboard::isKeyPressed(Keyboard::Left);
    keys.right = Keyboard::isKeyPressed(Keyboard::Right);
    keys.up = Keyboard::isKeyPressed(Keyboard::Up);
    keys.down = Keyboard::isKeyPressed(Keyboard::Down);
    return keys;
}

// The window's events drained: only a close request or Escape means anything.
bool closeRequested(sf::RenderWindow& window) {
    bool quit = false;
    sf::Event event;
    while (window.pollEvent(event)) {
        const bool escape =
            event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape;
        if (event.type == sf::Event::Closed || escape) quit = true;
    }
    return quit;
}

// The machine's window, speakers, keys and clock as the loop's device. The
// game and `--watch` alike run on it; only their samples differ.
class DesktopDevice final : public Device {
public:
    explicit DesktopDevice(Desktop& desktop) : desktop_(desktop) {
        // Our own pacer in place of SFML's limiter: that one sleeps "the rest
        // of the frame" and never makes up its oversleep, so the game ran
        // about 1 % slow. Vertical sync stays off: the pacer, not the screen,
        // sets the rate.
        pacer_.start(framesPerSecond);
    }

    bool takeEvents(const GameState&) override {
        return desktop_.window.isOpen() && closeRequested(desktop_.window);
    }
    Keys keys() override { return keysNow(); }
    // The window's events refresh the controllers' state, but the keys are
    // also read after the death's pause, with no events between, so the
    // controllers are asked afresh. A desktop has no menu buttons.
    ControlReading controls() override {
        ControlReading controls;
        controls.pad = readControllers();
        return controls;
    }
    std::int64_t nowUs() override { return clock_.getElapsedTime().asMicroseconds(); }

    void close() override {
        if (desktop_.window.isOpen()) desktop_.window.close();
    }
    void warmUp(const GameState& game) override { ::warmUp(desktop_, game); }
    void draw(const Frame& frame) override { drawFrame(desktop_, frame); }
    void play(const Frame& frame) override { playFrame(desktop_, frame); }
    void show(const GameState&, const Frame&) override { displayWhenDue(desktop_.window, pacer_); }
    std::optional<AssetFacts> load() override { return loadAssets(desktop_); }
    void hold(std::int64_t us) override { pacer_.sleep(sf::microseconds(us)); }

private:
    Desktop& desktop_;
    sf::Clock clock_;
    FramePacer pacer_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    switch (options.action) {
        case Options::Action::help:
            std::cout << usageText();
            return 0;
        case Options::Action::version:
            std::cout << "vantrel " VANTREL_VERSION "\n";
            return 0;
        case Options::Action::refuse:
            std::cerr << "vantrel: " << options.problem << "\n" << usageText();
            return 2;
        case Options::Action::play:
            break;
    }

    // Before anything is made or written: without a display there is no game.
    const std::string noWindow = displayProblem();
    if (!noWindow.empty()) {
        std::cerr << "vantrel: cannot open a window: " << noWindow << "\n";
        return 1;
    }
    // The player has nothing to lose when the display goes: the end is as
    // clean as a closed window's.
    endWhenTheDisplayGoes("vantrel", 0);

    // A recording to watch is read whole, and refused, before anything shows.
    std::optional<Recording> recording;
    if (!options.watch.empty()) {
        std::string problem;
        recording = readRecording(options.watch, problem);
        if (!recording) {
            std::cerr << "vantrel: " << options.watch << ": " << problem << "\n";
            return 2;
        }
    }

    const Places places = settlePlaces("vantrel");

    // The recording is made before the window, so a file that cannot be
    // written is refused as a bad argument is.
    auto game = std::make_unique<GameState>();
    std::unique_ptr<SessionRecorder> recorder;
    if (!options.recordTo.empty()) {
        recorder = std::make_unique<SessionRecorder>(options.recordTo, *game, VANTREL_VERSION);
        if (!recorder->ok()) {
            std::cerr << "vantrel: cannot record to " << options.recordTo << ": "
                      << recorder->problem() << "\n";
            return 2;
        }
    }

    // On the heap: the game's objects are many, and the stack is no place
    // for a few hundred kilobytes of them.
    auto desktop = std::make_unique<Desktop>(places.dataDir);
    if (options.windowed) {
        desktop->windowMode = sf::VideoMode(options.width, options.height, 32);
        desktop->windowStyle = sf::Style::Default;
    }
    openWindow(*desktop);
    // The loading screen's text needs its font before anything else.
    loadFont(*desktop);

    DesktopDevice device(*desktop);
    if (recording) {
        // Watching writes no score and no recording.
        *game = recording->start();
        CheckedPlayback playback(*recording, device);
        runGame(*game, playback, device);
        if (playback.disagreedAt()) {
            std::cerr << "vantrel: " << playback.problem() << "\n";
            return 3;
        }
        return 0;
    }

    ScoreStore scores(places.scoreFile);
    SampleBuilder samples(device, &scores);
    BestRunKeeper bestRuns(places.scoreFile, VANTREL_VERSION);
    if (recorder)
        runGame(*game, samples, device, {&bestRuns, recorder.get()});
    else
        runGame(*game, samples, device, {&bestRuns});
    if (recorder) recorder->close(*game);
    return 0;
}
