// The browser's speakers: the music and the three effects through
// Emscripten's OpenAL, which plays them with the page's Web Audio. The
// music is decoded as it plays (a few buffers ahead) rather than whole, so
// start-up does not wait for a minute of samples; the effects are decoded
// once. Browsers hold a page's audio until the player first presses
// something: the music starts during the loading as on the desktop, and is
// heard from that press on.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>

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
    bool available() const { return context_ != nullptr; }
    bool musicPlaying() const;
    // The gains the speakers have on the music and the effects (0 to 1);
    // -1 before they are open.
    double musicGain() const;
    double sfxGain() const;

private:
    bool fill(ALuint buffer);
    void decodeEffect(int i);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint effects_[3] = {0, 0, 0};  // flip, point, hit: one voice each, as on the desktop
    ALuint effectBuffers_[3] = {0, 0, 0};
    bool effectDecoded_[3] = {false, false, false};
    std::string dataDir_;
    int musicQueued_ = 0;
    ALuint music_ = 0;
    ALuint musicBuffers_[4] = {0, 0, 0, 0};
    std::string musicBytes_;
    stb_vorbis* musicDecoder_ = nullptr;
    int musicChannels_ = 0, musicRate_ = 0;
    bool musicOpen_ = false;
    bool opened_ = false;
    float sfxVolume_ = 100.0f, musicVolume_ = 100.0f;
};
