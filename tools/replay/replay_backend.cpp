// The replay back-end. See replay_backend.hpp.
#include "replay_backend.hpp"

#include <chrono>
#include <iostream>

#include "desktop.hpp"
#include "headless.hpp"
#include "scorefile.hpp"

namespace replay {

namespace {

// "t" counts from here: the earliest the tool can see of itself.
const auto toolStart = std::chrono::steady_clock::now();

}  // namespace

ReplayBackend::ReplayBackend(Settings settings)
    : settings_(std::move(settings)), scores_(settings_.scoreFile) {
    if (settings_.output == Output::window) {
        desktop_ = std::make_unique<Desktop>(settings_.dataDir);
        openWindow(*desktop_);
        if (settings_.clock == Clock::pacer) pacer_.start(framesPerSecond);
        if (settings_.clock == Clock::sfmlLimiter)
            desktop_->window.setFramerateLimit(framesPerSecond);
        loadFont(*desktop_);
    }
    // Once the window is there: a best run has its pictures loaded first.
    if (settings_.recording) playback_.emplace(*settings_.recording, *this);
}

ReplayBackend::~ReplayBackend() = default;

SampleSource& ReplayBackend::source() {
    if (playback_) return *playback_;
    return samples_;
}

std::optional<std::int64_t> ReplayBackend::disagreedAt() const {
    return playback_ ? playback_->disagreedAt() : std::nullopt;
}

std::uint16_t ReplayBackend::keysFor(const GameState& game) {
    // The frame about to run.
    return settings_.script ? settings_.script->keysOfFrame(game.iteration + 1) : 0;
}

bool ReplayBackend::takeEvents(const GameState& game) {
    // The window's own events are drained and dropped: only the script speaks.
    if (desktop_) {
        sf::Event ignored;
        while (desktop_->window.isOpen() && desktop_->window.pollEvent(ignored)) {
        }
    }
    // A recording brings its own events, and nothing leaves it early.
    if (playback_) return false;
    return keys_.takeFrame(keysFor(game));
}

std::int64_t ReplayBackend::nowUs() {
    if (settings_.clock == Clock::virtualTime) return nowUs_;
    return realClock_.getElapsedTime().asMicroseconds();
}

void ReplayBackend::close() {
    if (desktop_ && desktop_->window.isOpen()) desktop_->window.close();
}

void ReplayBackend::warmUp(const GameState& game) {
    if (desktop_) ::warmUp(*desktop_, game);
}

void ReplayBackend::draw(const Frame& frame) {
    if (desktop_) drawFrame(*desktop_, frame);
}

void ReplayBackend::play(const Frame& frame) {
    if (desktop_) {
        playFrame(*desktop_, frame);
    } else {
        // The null output, opened during the loading: the music is heard
        // once started, if its file decodes.
        info_.musicPlaying = frame.musicPlaying && musicHeard_;
    }
}

void ReplayBackend::show(const GameState& game, const Frame& frame) {
    if (desktop_) {
        if (shots_.count(info_.picture) && desktop_->window.isOpen()) saveShot();
        if (settings_.clock == Clock::pacer)
            info_.lateUs = displayWhenDue(desktop_->window, pacer_).asMicroseconds();
        else
            desktop_->window.display();
        info_.audioAvailable = desktop_->audioAvailable;
        info_.musicPlaying = musicPlaying(*desktop_);
    }
    // A recording's clock is the one it was played on.
    if (playback_) nowUs_ = playback_->lastSample().nowUs;
    info_.timeUs = nowUs();
    if (settings_.clock != Clock::virtualTime)
        info_.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - toolStart).count();
    if (trace_) {
        std::string line = traceLine(game, frame, info_);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), trace_);
        // Whoever reads a real-time trace reads it as it comes.
        if (settings_.clock != Clock::virtualTime) std::fflush(trace_);
    }
    ++info_.picture;
    nowUs_ += frameTimeUs;
}

std::optional<AssetFacts> ReplayBackend::load() {
    if (desktop_) return loadAssets(*desktop_);
    info_.audioAvailable = true;
    musicHeard_ = musicWouldPlay(settings_.dataDir);
    return readAssetFacts(settings_.dataDir);
}

void ReplayBackend::hold(std::int64_t us) {
    if (settings_.clock == Clock::virtualTime)
        nowUs_ += us;
    else if (settings_.clock == Clock::pacer)
        pacer_.sleep(sf::microseconds(us));
    else
        sf::sleep(sf::microseconds(us));
}

void ReplayBackend::saveShot() {
    sf::RenderWindow& window = desktop_->window;
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    const std::string path = shotsDir_ + "/picture-" + std::to_string(info_.picture) + ".png";
    if (!texture.copyToImage().saveToFile(path))
        std::cerr << "vantrel-replay: could not save " << path << "\n";
}

}  // namespace replay
