// Listening to the game: OpenAL Soft's wave-file recordings, the game's own
// sound files decoded, and a matched filter that finds where a known sound
// plays in a recording, however loud the music under it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved, -1..1

    double seconds() const;
    float peak() const { return peakOfLast(1e9); }
    // The loudest sample of the last `seconds` of the recording.
    float peakOfLast(double seconds) const;
    float rms() const;
    // Of the stretch from `from` to `to` seconds into the recording.
    float rmsBetween(double from, double to) const;
    // One channel: the channels' mean.
    std::vector<float> mono() const;
};

// Reads OpenAL Soft's wave files: 16-bit PCM or 32-bit float, plain or
// extensible format. A file whose writer has not yet fixed its sizes is
// read as far as it goes.
Wave readWave(const std::filesystem::path& path);

// A sound file as the game decodes it, its channels mixed to one.
Wave decodeSound(const std::filesystem::path& path);

// Finds where known sounds play in a recording (mono, at the sounds' rate).
// The recording's spectrum is taken once, so each sound costs one more
// transform pair.
class SoundFinder {
public:
    explicit SoundFinder(const std::vector<float>& recording);
    ~SoundFinder();
    SoundFinder(const SoundFinder&) = delete;
    SoundFinder& operator=(const SoundFinder&) = delete;

    // Where `sound` (at most a second and a half long) plays: the starts,
    // in samples, of the stretches whose normalised correlation with it
    // reaches `threshold` (1 is the sound alone, at any loudness; other
    // sound under it lowers the figure). A stretch within a quarter of the
    // sound's length of a better one is not counted again.
    std::vector<std::size_t> find(const std::vector<float>& sound, double threshold) const;

private:
    struct Spectrum;
    std::vector<double> correlation(const std::vector<float>& sound) const;
    std::size_t length_;
    std::vector<double> energy_;  // running sums of squares
    std::unique_ptr<Spectrum> spectrum_;
};
