// The browser's speakers: the music and the three effects through the
// page's own small layer on the browser's Web Audio (speakers.cpp). The
// music is decoded as it plays (a few buffers ahead) rather than whole, so
// start-up does not wait for a minute of samples; the effects are decoded
// once. Browsers hold a page's audio until the player first presses
// something: the music starts during the loading as on the desktop, and is
// heard from that press on.
#pragma once

#include <string>
#include <vector>

#include "game.hpp"

struct stb_vorbis;

class Speakers {
public:
    Speakers() = default;
    Speakers(const Speakers&) = delete;
    Speakers& operator=(const Speakers&) = delete;
    ~Speakers();

    // The output, the music (started, looping) and the effects. The game
    // as played opens them at its first spare refresh after the loading.
    void open(const std::string& dataDir);
    // The step's volumes and effects.
    void play(const Frame& frame);
    // Keeps the music's queue full; at every refresh.
    void feed();
    // A press lets the page's audio start; called from inside the press's event.
    void allowAudio();

    bool opened() const { return opened_; }
    bool available() const { return output_; }
    bool musicPlaying() const;
    // The gains the speakers have on the music and the effects (0 to 1);
    // -1 before they are open.
    double musicGain() const;
    double sfxGain() const;

private:
    bool queueMusic();
    void decodeEffect(int i);

    bool output_ = false;
    bool effectDecoded_[3] = {false, false, false};  // flip, point, hit: one voice each
    std::string dataDir_;
    std::string musicBytes_;
    stb_vorbis* musicDecoder_ = nullptr;
    int musicChannels_ = 0, musicRate_ = 0;
    std::vector<float> musicSamples_;  // one buffer's worth, a channel after the other
    bool musicOpen_ = false;
    bool opened_ = false;
    float sfxVolume_ = 100.0f, musicVolume_ = 100.0f;
};
