// The browser's speakers. See speakers.hpp.
#include "speakers.hpp"

#include <emscripten.h>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

#include <cstdio>
#include <vector>

#include "asset_table.hpp"
#include "assets.hpp"

namespace {

// A quarter of a second a buffer, four queued: a second of music decoded
// ahead, enough to ride out a slow refresh, little work each time.
constexpr int musicBufferFrames = 11025;

ALenum formatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// The page's audio is held until a press; inside the press's own event a
// page may let it go. Emscripten's OpenAL listens for the first press itself,
// but only once, and a touch's start is not a press that browsers accept,
// so every press asks again while it is held.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, resumePageAudio, (), {
    if (typeof AL == 'undefined' || !AL.currentCtx) return;
    var audio = AL.currentCtx.audioCtx;
    if (audio && audio.state == 'suspended') audio.resume();
});
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, pageAudioRunning, (), {
    if (typeof AL == 'undefined' || !AL.currentCtx) return 0;
    return AL.currentCtx.audioCtx.state == 'running' ? 1 : 0;
});
// clang-format on

}  // namespace

Speakers::~Speakers() {
    if (musicDecoder_) stb_vorbis_close(musicDecoder_);
    if (!context_) return;
    alDeleteSources(1, &music_);
    alDeleteSources(3, effects_);
    alDeleteBuffers(4, musicBuffers_);
    alDeleteBuffers(3, effectBuffers_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void Speakers::open(const std::string& dataDir) {
    opened_ = true;
    device_ = alcOpenDevice(nullptr);
    if (device_) context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        std::fprintf(stderr, "vantrel: no audio output: playing without sound\n");
        context_ = nullptr;
        return;
    }
    alGenSources(1, &music_);
    alGenBuffers(4, musicBuffers_);
    // The volumes the settings gave before the speakers were there.
    alSourcef(music_, AL_GAIN, musicVolume_ / 100.0f);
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
        // One buffer to start with; the refreshes queue the others.
        if (fill(musicBuffers_[0])) {
            alSourceQueueBuffers(music_, 1, &musicBuffers_[0]);
            musicQueued_ = 1;
            musicOpen_ = true;
            alSourcePlay(music_);
        }
    }
    dataDir_ = dataDir;
    alGenSources(3, effects_);
    alGenBuffers(3, effectBuffers_);
    for (ALuint effect : effects_) alSourcef(effect, AL_GAIN, sfxVolume_ / 100.0f);
}

void Speakers::decodeEffect(int i) {
    effectDecoded_[i] = true;
    const DecodedSound sound = decodeSound(assetPath(dataDir_, effectFile(static_cast<Effect>(i))));
    if (sound.samples.empty()) return;
    alBufferData(effectBuffers_[i], formatOf(sound.channels), sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)), sound.rate);
    alSourcei(effects_[i], AL_BUFFER, static_cast<ALint>(effectBuffers_[i]));
}

bool Speakers::fill(ALuint buffer) {
    std::vector<short> samples(static_cast<std::size_t>(musicBufferFrames) * musicChannels_);
    int frames = 0;
    // Round to the start at the end: the music loops.
    for (int tries = 0; frames < musicBufferFrames && tries < 2;) {
        const int got = stb_vorbis_get_samples_short_interleaved(
            musicDecoder_, musicChannels_, samples.data() + frames * musicChannels_,
            (musicBufferFrames - frames) * musicChannels_);
        if (got > 0) {
            frames += got;
            tries = 0;
        } else {
            stb_vorbis_seek_start(musicDecoder_);
            ++tries;
        }
    }
    if (frames == 0) return false;
    alBufferData(buffer, formatOf(musicChannels_), samples.data(),
                 static_cast<ALsizei>(frames * musicChannels_ * sizeof(short)), musicRate_);
    return true;
}

void Speakers::feed() {
    if (!context_) return;
    for (int i = 0; i < 3; ++i)
        if (!effectDecoded_[i]) {
            decodeEffect(i);
            return;
        }
    if (!musicOpen_) return;
    if (musicQueued_ < 4) {
        if (fill(musicBuffers_[musicQueued_]))
            alSourceQueueBuffers(music_, 1, &musicBuffers_[musicQueued_]);
        ++musicQueued_;
    }
    ALint processed = 0;
    alGetSourcei(music_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(music_, 1, &buffer);
        if (fill(buffer)) alSourceQueueBuffers(music_, 1, &buffer);
    }
    // A tab left in the background may starve the queue; the music goes on.
    ALint state = 0;
    alGetSourcei(music_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(music_);
}

void Speakers::play(const Frame& frame) {
    // The volumes the settings give, put on when they change; a new volume
    // takes effect at once, on a sounding effect too.
    const bool sfxChanged = frame.sfxVolume != sfxVolume_;
    const bool musicChanged = frame.musicVolume != musicVolume_;
    sfxVolume_ = frame.sfxVolume;
    musicVolume_ = frame.musicVolume;
    if (!context_) return;
    if (sfxChanged)
        for (ALuint effect : effects_) alSourcef(effect, AL_GAIN, sfxVolume_ / 100.0f);
    if (musicChanged) alSourcef(music_, AL_GAIN, musicVolume_ / 100.0f);
    for (Effect effect : frame.sounds) {
        const int i = effect == Effect::flip ? 0 : effect == Effect::point ? 1 : 2;
        if (!effectDecoded_[i]) decodeEffect(i);
        // From the start again when it still sounds, as SFML's sounds do.
        alSourceRewind(effects_[i]);
        alSourcePlay(effects_[i]);
    }
}

void Speakers::allowAudio() {
    if (context_) resumePageAudio();
}

bool Speakers::musicPlaying() const {
    if (!context_ || !musicOpen_) return false;
    ALint state = 0;
    alGetSourcei(music_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING && pageAudioRunning();
}

double Speakers::musicGain() const {
    if (!context_) return -1.0;
    ALfloat gain = 0;
    alGetSourcef(music_, AL_GAIN, &gain);
    return gain;
}

double Speakers::sfxGain() const {
    if (!context_) return -1.0;
    ALfloat gain = 0;
    alGetSourcef(effects_[0], AL_GAIN, &gain);
    return gain;
}
