// The browser's speakers. See speakers.hpp.
//
// A small layer of our own on the browser's Web Audio: one context, a gain
// for the music and one for the effects, and buffers made from the samples
// decoded here. The music goes out as a chain of short buffers, each
// started on the context's clock where the one before it ends, so it plays
// without a gap while only a second or so of it is ever decoded.
#include "speakers.hpp"

#include <emscripten.h>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdio>

#include "asset_table.hpp"
#include "assets.hpp"

namespace {

// A quarter of a second a buffer, queued until a second is ahead of what
// sounds: enough to ride out a slow refresh, little work each time.
constexpr int musicBufferFrames = 11025;
constexpr double musicAheadSeconds = 1.0;
// The music's slot among the buffers the page makes; the effects are 0 to 2.
constexpr int musicSlot = 3;

// The page's output. Safari before 14.1 knows it as webkitAudioContext; no
// context at all, or one that cannot be made, is no output. The context
// keeps the rate of the machine's own output: a rate asked of it would be
// resampled again there, and the browser starts each buffer to the part of
// a sample, so the music's pieces meet without a seam either way.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, openOutput, (), {
    var Context = window.AudioContext || window.webkitAudioContext, ctx;
    try {
        ctx = new Context();
    } catch (e) {
        return 0;
    }
    var gain = function() {
        var node = ctx.createGain();
        node.connect(ctx.destination);
        return node;
    };
    Module.speakers = {ctx: ctx, music: gain(), sfx: gain(), sounds: [], voices: [], next: 0};
    return 1;
});
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, closeOutput, (), {
    var closed = Module.speakers.ctx.close();
    if (closed) closed.catch(function() {});
});
// clang-format on

// `channels` runs of `frames` samples at `samples` as a buffer: an effect's
// (kept in its slot) or the music's next piece, started where the last one
// ends. A queue run dry (a tab in the background has no refreshes to feed
// it) starts again a moment from now.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, makeBuffer, (int slot, const float* samples, int frames, int channels, int rate), {
    var s = Module.speakers, buffer = s.ctx.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; ++c) {
        var from = (samples >> 2) + c * frames;
        buffer.getChannelData(c).set(HEAPF32.subarray(from, from + frames));
    }
    if (slot < 3) {
        s.sounds[slot] = buffer;
        return;
    }
    var node = s.ctx.createBufferSource(), soon = s.ctx.currentTime + 0.05;
    node.buffer = buffer;
    node.connect(s.music);
    if (s.next < soon) s.next = soon;
    node.start(s.next);
    s.next += buffer.duration;
});
// clang-format on

// How many seconds of the music are queued past the context's clock.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(double, musicAhead, (), {
    var s = Module.speakers;
    return s.next - s.ctx.currentTime;
});
// clang-format on

// One voice an effect: played again, it stops where it was and starts over.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, playBuffer, (int slot), {
    var s = Module.speakers, old = s.voices[slot], node;
    if (!s.sounds[slot]) return;
    if (old) {
        try {
            old.stop(0);
        } catch (e) {
        }
    }
    node = s.voices[slot] = s.ctx.createBufferSource();
    node.buffer = s.sounds[slot];
    node.connect(s.sfx);
    node.start(0);
});
// clang-format on

// The gain of the music (0) or of the effects (1), put on at once: every
// effect goes through the one gain, a sounding one too.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, setGain, (int effects, double gain), {
    var s = Module.speakers;
    (effects ? s.sfx : s.music).gain.value = gain;
});
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(double, gainOf, (int effects), {
    var s = Module.speakers;
    return (effects ? s.sfx : s.music).gain.value;
});
// clang-format on

// The page's audio is held until a press; inside the press's own event a
// page may let it go. A touch's start is not a press that browsers accept,
// so every press asks again while it is held; Safari's "interrupted" (a
// call on the phone) is let go the same way.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, resumeOutput, (), {
    var ctx = Module.speakers.ctx, resumed;
    if (ctx.state == 'running' || ctx.state == 'closed') return;
    resumed = ctx.resume();
    if (resumed) resumed.catch(function() {});
});
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, outputRunning, (), {
    return Module.speakers.ctx.state == 'running' ? 1 : 0;
});
// clang-format on

}  // namespace

Speakers::~Speakers() {
    if (musicDecoder_) stb_vorbis_close(musicDecoder_);
    if (output_) closeOutput();
}

void Speakers::open(const std::string& dataDir) {
    opened_ = true;
    dataDir_ = dataDir;
    musicBytes_ = fileBytes(assetPath(dataDir, assetFile(AssetRole::music)));
    int error = 0;
    if (!musicBytes_.empty())
        musicDecoder_ =
            stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(musicBytes_.data()),
                                   static_cast<int>(musicBytes_.size()), &error, nullptr);
    if (musicDecoder_) {
        const stb_vorbis_info info = stb_vorbis_get_info(musicDecoder_);
        musicChannels_ = info.channels;
        musicRate_ = static_cast<int>(info.sample_rate);
    }
    output_ = openOutput() != 0;
    if (!output_) {
        std::fprintf(stderr, "vantrel: no audio output: playing without sound\n");
        return;
    }
    // The volumes the settings gave before the speakers were there.
    setGain(0, musicVolume_ / 100.0f);
    setGain(1, sfxVolume_ / 100.0f);
    // One buffer to start with; the refreshes queue the others.
    musicOpen_ = musicDecoder_ && queueMusic();
}

void Speakers::decodeEffect(int i) {
    effectDecoded_[i] = true;
    const DecodedSound sound = decodeSound(assetPath(dataDir_, effectFile(static_cast<Effect>(i))));
    if (sound.channels <= 0) return;
    // Web Audio's buffers hold floats, a channel after the other.
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(sound.channels);
    if (frames == 0) return;
    std::vector<float> samples(frames * static_cast<std::size_t>(sound.channels));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < sound.channels; ++c)
            samples[c * frames + f] = sound.samples[f * sound.channels + c] / 32768.0f;
    makeBuffer(i, samples.data(), static_cast<int>(frames), sound.channels, sound.rate);
}

bool Speakers::queueMusic() {
    musicSamples_.resize(static_cast<std::size_t>(musicBufferFrames) * musicChannels_);
    float* channels[8] = {};
    const int kept = musicChannels_ < 8 ? musicChannels_ : 8;
    int frames = 0;
    // Round to the start at the end: the music loops.
    for (int tries = 0; frames < musicBufferFrames && tries < 2;) {
        for (int c = 0; c < kept; ++c)
            channels[c] = musicSamples_.data() + c * musicBufferFrames + frames;
        const int got =
            stb_vorbis_get_samples_float(musicDecoder_, kept, channels, musicBufferFrames - frames);
        if (got > 0) {
            frames += got;
            tries = 0;
        } else {
            stb_vorbis_seek_start(musicDecoder_);
            ++tries;
        }
    }
    if (frames == 0) return false;
    // A short last piece (a file that ends early) keeps its channels whole.
    if (frames < musicBufferFrames)
        for (int c = 1; c < kept; ++c)
            std::copy_n(musicSamples_.data() + c * musicBufferFrames, frames,
                        musicSamples_.data() + c * frames);
    makeBuffer(musicSlot, musicSamples_.data(), frames, kept, musicRate_);
    return true;
}

void Speakers::feed() {
    if (!output_) return;
    for (int i = 0; i < 3; ++i)
        if (!effectDecoded_[i]) {
            decodeEffect(i);
            return;
        }
    // A piece at most a refresh; a suspended context's clock stands still,
    // so nothing more is decoded until the press lets it go.
    if (musicOpen_ && musicAhead() < musicAheadSeconds) queueMusic();
}

void Speakers::play(const Frame& frame) {
    // The volumes the settings give, put on when they change; a new volume
    // takes effect at once, on a sounding effect too.
    const bool sfxChanged = frame.sfxVolume != sfxVolume_;
    const bool musicChanged = frame.musicVolume != musicVolume_;
    sfxVolume_ = frame.sfxVolume;
    musicVolume_ = frame.musicVolume;
    if (!output_) return;
    if (sfxChanged) setGain(1, sfxVolume_ / 100.0f);
    if (musicChanged) setGain(0, musicVolume_ / 100.0f);
    for (Effect effect : frame.sounds) {
        const int i = effect == Effect::flip ? 0 : effect == Effect::point ? 1 : 2;
        if (!effectDecoded_[i]) decodeEffect(i);
        playBuffer(i);
    }
}

void Speakers::allowAudio() {
    if (output_) resumeOutput();
}

bool Speakers::musicPlaying() const {
    return output_ && musicOpen_ && musicAhead() > 0 && outputRunning();
}

double Speakers::musicGain() const { return output_ ? gainOf(0) : -1.0; }

double Speakers::sfxGain() const { return output_ ? gainOf(1) : -1.0; }
