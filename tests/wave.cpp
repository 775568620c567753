// Listening to the game. See wave.hpp.
#include "wave.hpp"

#include <SFML/Audio/InputSoundFile.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "support.hpp"

// Turns wave recordings and sound files into float samples, measures how loud they are, and finds
// where a known sound starts in a recording. readWave keeps channels interleaved, so a recording
// goes through mono before it reaches a SoundFinder, which counts single samples. The finder's
// constructor transforms the recording once and keeps running sums of squares. Then find calls
// correlation, which transforms the sound, multiplies the two spectra and scales every score by
// the energy beneath it. Input that is not RIFF, or that cannot be opened as sound, gives a Wave
// without samples.
double Wave::seconds() const {
    return rate && channels ? double(samples.size()) / channels / rate : 0.0;
}

// The minimum is taken in double before the cast, so the 1e9 seconds that peak passes cannot
// overflow the count. A wave without samples gives 0.
float Wave::peakOfLast(double seconds) const {
    const std::size_t count =
        std::size_t(std::min<double>(seconds * rate * channels, samples.size()));
    float p = 0;
    for (std::size_t i = samples.size() - count; i < samples.size(); ++i)
        p = std::max(p, std::fabs(samples[i]));
    return p;
}

float Wave::rms() const { return rmsBetween(0, 1e9); }

float Wave::rmsBetween(double from, double to) const {
    // Truncates to a whole frame before multiplying by the channels, so a stretch starts on the
    // first channel: 0.25 s at 44100 Hz in stereo is frame 11025, index 22050. Times outside the
    // recording are clamped to its ends.
    const auto index = [&](double t) {
        return std::min(samples.size(), std::size_t(std::max(0.0, t) * rate) * channels);
    };
    const std::size_t begin = index(from), end = index(to);
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
    // An empty or reversed stretch gives 0 instead of a division by zero.
    return end > begin ? float(std::sqrt(sum / double(end - begin))) : 0.0f;
}

std::vector<float> Wave::mono() const {
    if (channels <= 1) return samples;
    // The integer division drops an incomplete last frame, which a cut-off recording may have.
    std::vector<float> out(samples.size() / channels);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[i * channels + c];
        out[i] = sum / float(channels);
    }
    return out;
}

Wave readWave(const fs::path& path) {
    const std::string data = readFile(path);
    Wave wave;
    // RIFF stores the low byte first: 0x44 0xAC gives 0xAC44, or 44100. The casts to an unsigned
    // byte keep values from 0x80 up from being sign-extended.
    auto u16 = [&](std::size_t at) {
        return std::uint16_t(std::uint8_t(data[at]) | std::uint8_t(data[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16);
    };
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0) return wave;
    int format = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            format = u16(body);
            wave.channels = u16(body + 2);
            wave.rate = int(u32(body + 4));
            bits = u16(body + 14);
            // In the extensible format the real format code is the first two bytes of the GUID at
            // offset 24.
            if (format == 0xFFFE) format = u16(body + 24);
        } else if (id == "data") {
            // The writer may be killed before it fixes the size: take what is there.
            size =
                std::min(size == 0 || size == 0xFFFFFFFF ? data.size() : size, data.size() - body);
            // Format and bits come from the "fmt " chunk, so it has to precede the data. Any other
            // pairing leaves the samples empty, and the loops ignore a trailing partial sample.
            if (format == 3 && bits == 32) {
                for (std::size_t i = 0; i + 4 <= size; i += 4) {
                    std::uint32_t raw = u32(body + i);
                    float f;
                    std::memcpy(&f, &raw, 4);
                    wave.samples.push_back(f);
                }
            } else if (format == 1 && bits == 16) {
                for (std::size_t i = 0; i + 2 <= size; i += 2)
                    wave.samples.push_back(std::int16_t(u16(body + i)) / 32768.0f);
            }
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return wave;
}

Wave decodeSound(const fs::path& path) {
    Wave wave;
    sf::InputSoundFile file;
    if (!file.openFromFile(path.string())) return wave;
    wave.channels = 1;
    wave.rate = int(file.getSampleRate());
    const unsigned channels = file.getChannelCount();
    // A multiple of the channel count, so that no frame is split between two blocks.
    std::vector<sf::Int16> block(4096 * channels);
    for (;;) {
        const std::size_t read = std::size_t(file.read(block.data(), block.size()));
        for (std::size_t i = 0; i + channels <= read; i += channels) {
            float sum = 0;
            for (unsigned c = 0; c < channels; ++c) sum += block[i + c] / 32768.0f;
            wave.samples.push_back(sum / float(channels));
        }
        if (read < block.size()) break;
    }
    return wave;
}

// ---------------------------------------------------------------- matching

namespace {

// A plain radix-2 transform on split real and imaginary parts, with a
// table of twiddles: the sanitizer build runs unoptimised, where
// std::complex arithmetic made one recording's analysis take half a minute.
struct Transform {
    std::size_t n;
    std::vector<double> cosines, sines;  // of 2 pi k / n, k < n / 2

    // The size must be a power of two, as run halves it down to single elements. Half a turn of
    // the table is enough, since k * stride stays below n / 2.
    explicit Transform(std::size_t size) : n(size), cosines(size / 2), sines(size / 2) {
        const double pi = std::acos(-1.0);
        for (std::size_t k = 0; k < n / 2; ++k) {
            cosines[k] = std::cos(2 * pi * double(k) / double(n));
            sines[k] = std::sin(2 * pi * double(k) / double(n));
        }
    }

    void run(std::vector<double>& re, std::vector<double>& im, bool inverse) const {
        // Puts the elements in bit-reversed order, with j counting up from the top bit. For n = 8,
        // 1 trades places with 4 and 3 with 6; i < j makes each swap happen once.
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
        }
        const double sign = inverse ? 1.0 : -1.0;
        // Joins transforms of half the length, doubling each time. With n = 8 and len = 4 the
        // stride is 2, so k = 0 and 1 use table entries 0 and 2.
        for (std::size_t len = 2; len <= n; len <<= 1) {
            const std::size_t half = len / 2, stride = n / len;
            for (std::size_t i = 0; i < n; i += len) {
                for (std::size_t k = 0; k < half; ++k) {
                    const double wr = cosines[k * stride], wi = sign * sines[k * stride];
                    const std::size_t a = i + k, b = i + k + half;
                    const double vr = re[b] * wr - im[b] * wi, vi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - vr, im[b] = im[a] - vi;
                    re[a] += vr, im[a] += vi;
                }
            }
        }
        if (inverse)
            for (std::size_t i = 0; i < n; ++i) re[i] /= double(n), im[i] /= double(n);
    }
};

// Room for the longest sound after the recording, so the circular
// correlation never wraps onto itself.
constexpr std::size_t longestSound = 66150;

// The smallest power of two that fits: 441000 samples need 507150 places and get 524288.
std::size_t transformSize(std::size_t length) {
    std::size_t n = 1;
    while (n < length + longestSound) n <<= 1;
    return n;
}

}  // namespace

struct SoundFinder::Spectrum {
    Transform transform;
    std::vector<double> re, im;
    explicit Spectrum(std::size_t n) : transform(n), re(n, 0.0), im(n, 0.0) {}
};

SoundFinder::SoundFinder(const std::vector<float>& recording)
    : length_(recording.size()),
      energy_(recording.size() + 1, 0.0),
      spectrum_(std::make_unique<Spectrum>(transformSize(recording.size()))) {
    for (std::size_t i = 0; i < recording.size(); ++i) {
        // The energy of any stretch is then one subtraction. Samples 1 and 0.5 give 0, 1, 1.25, so
        // the second alone has 0.25.
        energy_[i + 1] = energy_[i] + double(recording[i]) * recording[i];
        spectrum_->re[i] = recording[i];
    }
    spectrum_->transform.run(spectrum_->re, spectrum_->im, false);
}

// Defined here because unique_ptr can delete a Spectrum only where its type is complete.
SoundFinder::~SoundFinder() = default;

std::vector<double> SoundFinder::correlation(const std::vector<float>& sound) const {
    const std::size_t m = sound.size();
    const std::size_t n = spectrum_->re.size();
    if (m == 0 || m > longestSound || length_ < m) return {};
    // Reversed, so the product of the transforms is a correlation.
    std::vector<double> re(n, 0.0), im(n, 0.0);
    for (std::size_t i = 0; i < m; ++i) re[m - 1 - i] = sound[i];
    spectrum_->transform.run(re, im, false);
    for (std::size_t i = 0; i < n; ++i) {
        // Kept aside because the next line still needs the old real part.
        const double r = re[i] * spectrum_->re[i] - im[i] * spectrum_->im[i];
        im[i] = re[i] * spectrum_->im[i] + im[i] * spectrum_->re[i];
        re[i] = r;
    }
    spectrum_->transform.run(re, im, true);

    double soundEnergy = 0;
    for (float x : sound) soundEnergy += double(x) * x;
    std::vector<double> out(length_ - m + 1);
    for (std::size_t k = 0; k < out.size(); ++k) {
        // With the sound reversed, the sum for start k lands at k + m - 1. Dividing by the root of
        // both energies makes a scaled copy score 1 at any loudness.
        const double stretch = energy_[k + m] - energy_[k];
        // Near-silence correlates with nothing; the floor keeps it at 0.
        out[k] = stretch > 1e-9 ? re[k + m - 1] / std::sqrt(soundEnergy * stretch) : 0.0;
    }
    return out;
}

std::vector<std::size_t> SoundFinder::find(const std::vector<float>& sound,
                                           double threshold) const {
    const std::vector<double> c = correlation(sound);
    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < c.size(); ++k)
        if (c[k] >= threshold) candidates.push_back(k);
    // The best first; then drop whatever lies within a quarter of the sound
    // of one kept: the same sound seen a little off. (A sound started again
    // before it ended, as the hit when the fall settles, is still counted.)
    std::sort(candidates.begin(), candidates.end(),
              [&](std::size_t a, std::size_t b) { return c[a] > c[b]; });
    std::vector<std::size_t> kept;
    // For a sound of 4000 samples, a start less than 1000 away from a better one is dropped.
    for (std::size_t k : candidates) {
        const bool near = std::any_of(kept.begin(), kept.end(), [&](std::size_t q) {
            return (k > q ? k - q : q - k) < sound.size() / 4;
        });
        if (!near) kept.push_back(k);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}
