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
    if (settings_.recording) {
        playback_.emplace(*settings_.recording);
        // A recording from start-up loads the assets at its first picture;
        // one that starts later (a best run) finds them loaded.
        const Stage first = settings_.recording->start().stage;
        musicHeard_ = musicWouldPlay(settings_.dataDir);
        info_.audioAvailable = first != Stage::loading;
    }
    if (settings_.output == Output::window) {
        desktop_ = std::make_unique<Desktop>(settings_.dataDir);
        openWindow(*desktop_);
        if (settings_.clock == Clock::pacer) pacer_.start(framesPerSecond);
        if (settings_.clock == Clock::sfmlLimiter)
            desktop_->window.setFramerateLimit(framesPerSecond);
        loadFont(*desktop_);
    }
}

ReplayBackend::~ReplayBackend() = default;

std::uint16_t ReplayBackend::keysFor(const GameState& game) {
    // The frame about to run.
    return settings_.script ? settings_.script->keysOfFrame(game.iteration + 1) : 0;
}

std::int64_t ReplayBackend::now() {
    if (settings_.clock == Clock::virtualTime) return nowUs_;
    return realClock_.getElapsedTime().asMicroseconds();
}

bool ReplayBackend::goOn(const GameState& game) {
    if (playback_) return running(game) && !playback_->done() && !disagreedAt_;
    return running(game);
}

Sample ReplayBackend::sample(const GameState& game) {
    if (playback_) {
        const Sample s = playback_->sample();
        nowUs_ = s.nowUs;
        return s;
    }
    Sample s;
    if (readsEvents(game)) {
        // The window's own events are drained and dropped: only the script speaks.
        if (desktop_) {
            sf::Event ignored;
            while (desktop_->window.isOpen() && desktop_->window.pollEvent(ignored)) {
            }
        }
        s.quit = keys_.takeFrame(keysFor(game));
    }
    s.keys = keys_.keys();
    s.nowUs = now();
    if (readsScoreFile(game)) s.scoreFile = scores_.read();
    s.assets = std::move(assets_);
    assets_.reset();
    return s;
}

void ReplayBackend::present(const GameState& game, const Frame& frame) {
    if (playback_) {
        const std::int64_t picture = playback_->picture();
        if (!playback_->check(game)) {
            disagreedAt_ = picture;
            return;
        }
    }
    if (frame.storeScores && !playback_) scores_.store(frame.scoreLines);
    if (desktop_) {
        if (!frame.windowOpen && desktop_->window.isOpen()) {
            scores_.close();
            desktop_->window.close();
        }
        if (game.iteration < 0 && !frame.loadAssets) warmUp(*desktop_, game);
        drawFrame(*desktop_, frame);
        playFrame(*desktop_, frame);
        if (shots_.count(info_.picture) && desktop_->window.isOpen()) saveShot();
        if (settings_.clock == Clock::pacer)
            info_.lateUs = displayWhenDue(desktop_->window, pacer_).asMicroseconds();
        else
            desktop_->window.display();
        info_.audioAvailable = desktop_->audioAvailable;
        info_.musicPlaying = musicPlaying(*desktop_);
    } else {
        // The null output, opened during the loading: the music is heard
        // once started, if its file decodes.
        info_.musicPlaying = frame.musicPlaying && musicHeard_;
    }
    info_.timeUs = now();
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

    if (frame.loadAssets) {
        if (desktop_) {
            assets_ = loadAssets(*desktop_);
        } else {
            assets_ = readAssetFacts(settings_.dataDir);
            info_.audioAvailable = true;
            musicHeard_ = musicWouldPlay(settings_.dataDir);
        }
        // A recording brings its own facts and reads, and makes no file.
        if (playback_) assets_.reset();
        if (!playback_) scores_.open();
    }
    if (frame.holdUs > 0) {
        if (settings_.clock == Clock::virtualTime)
            nowUs_ += frame.holdUs;
        else if (settings_.clock == Clock::pacer)
            pacer_.sleep(sf::microseconds(frame.holdUs));
        else
            sf::sleep(sf::microseconds(frame.holdUs));
    }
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
