// Recordings. See recording.hpp and docs/recording.md.
#include "recording.hpp"

#include <cstring>

#include "ranges.hpp"
#include "scores.hpp"
#include "shell.hpp"

namespace {

const char magic[8] = {'V', 'N', 'T', 'R', 'L', 'R', 'E', 'C'};

// ---------------------------------------------------------------- bytes

class Out {
public:
    std::string bytes;

    void u8(std::uint8_t v) { bytes += static_cast<char>(v); }
    void u16(std::uint16_t v) { fixed(v, 2); }
    void u64(std::uint64_t v) { fixed(v, 8); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void i32(std::int32_t v) { fixed(static_cast<std::uint32_t>(v), 4); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void flag(bool v) { u8(v ? 1 : 0); }
    // The bits are copied as they are, so the value comes back exactly, and 0.0 and -0.0 count as
    // different to the checksum.
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        fixed(bits, 4);
    }
    // Seven bits a byte, the lowest first, the top bit set on every byte but the last. 300 is
    // written as 0xac, 0x02; 0 still takes one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small distances either way stay short: 0, -1, 1,
    // -2 become 0, 1, 2, 3. The left shift is done unsigned, where it cannot overflow; v >> 63 is
    // all ones for a negative number.
    void signedVarint(std::int64_t v) {
        varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void text(const std::string& s) {
        varint(s.size());
        bytes += s;
    }

private:
    // Lowest byte first, by shifting, so the bytes are the same whatever the machine's own byte
    // order.
    void fixed(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads back what Out writes. A failed read does not throw: it clears ok_ for good, and a read
// past the end gives zeros, so a caller may read a run of values and ask ok() once before relying
// on them. It refers to the caller's string, which must outlive it.
class In {
public:
    explicit In(const std::string& b, std::size_t at = 0) : bytes_(b), at_(at) {}
    bool ok() const { return ok_; }
    // Whether a text was longer than its reader takes.
    bool tooLong() const { return tooLong_; }
    bool atEnd() const { return at_ >= bytes_.size(); }
    std::size_t at() const { return at_; }

    std::uint8_t u8() {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(fixed(2)); }
    std::uint64_t u64() { return fixed(8); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(fixed(4))); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // A byte other than 0 or 1 is refused, so each truth value has one spelling in a file.
    bool flag() {
        const std::uint8_t v = u8();
        if (v > 1) ok_ = false;
        return v == 1;
    }
    float f32() {
        const auto bits = static_cast<std::uint32_t>(fixed(4));
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Ten bytes at most, at shifts 0 to 63; a tenth that still announces another is a failure.
    // Past the end u8() gives 0, which ends the loop with ok_ already cleared.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    // Undoes Out::signedVarint: ~(v & 1) + 1 is 0 for an even v and all ones for an odd one, so 3
    // gives 1 ^ all ones, which is -2, and 4 gives 2.
    std::int64_t signedVarint() {
        const std::uint64_t v = varint();
        return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    // A text of at most `longest` bytes; a longer one is damage, refused
    // before anything is made of it.
    std::string text(std::uint64_t longest = ranges::longestString) {
        const std::uint64_t n = varint();
        // Called too long only when the bytes are really there; a length past the end is a plain
        // failure. The length is compared with what is left, because at_ + n could wrap for a huge
        // n.
        if (ok_ && n > longest && n <= bytes_.size() - at_) tooLong_ = true;
        if (!ok_ || n > longest || n > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    void fail() { ok_ = false; }

private:
    const std::string& bytes_;
    std::size_t at_;
    bool ok_ = true;
    bool tooLong_ = false;

    std::uint64_t fixed(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        return v;
    }
};

// ---------------------------------------------------------------- the state's parts

// Each part is written and read by one function of the same shape, so the
// two cannot drift apart: `io` is Out or In, and `field` moves one value.
struct Writing {
    Out& out;
    void operator()(const std::uint8_t& v) { out.u8(v); }
    void operator()(const bool& v) { out.flag(v); }
    void operator()(const std::int16_t& v) { out.i16(v); }
    void operator()(const std::int32_t& v) { out.i32(v); }
    void operator()(const std::uint32_t& v) { out.i32(static_cast<std::int32_t>(v)); }
    void operator()(const std::int64_t& v) { out.i64(v); }
    void operator()(const float& v) { out.f32(v); }
    void operator()(const std::string& v) { out.text(v); }
    void operator()(const PictureId& v) { out.u8(static_cast<std::uint8_t>(v)); }
    void operator()(const Stage& v) { out.u8(static_cast<std::uint8_t>(v)); }
};

struct Reading {
    In& in;
    // These take non-const references, which bind to the exact type alone: a state field of a type
    // without an overload fails to compile instead of being read at the wrong width.
    void operator()(std::uint8_t& v) { v = in.u8(); }
    void operator()(bool& v) { v = in.flag(); }
    void operator()(std::int16_t& v) { v = in.i16(); }
    void operator()(std::int32_t& v) { v = in.i32(); }
    void operator()(std::uint32_t& v) { v = static_cast<std::uint32_t>(in.i32()); }
    void operator()(std::int64_t& v) { v = in.i64(); }
    void operator()(float& v) { v = in.f32(); }
    // Any length the file holds: the ranges then name a text that is too long.
    void operator()(std::string& v) { v = in.text(ranges::mostRecordingBytes); }
    // The ranges do not look at picture numbers, so their bound is kept here. A bad value is still
    // stored, but the failure makes stateFromBytes drop the whole state.
    void operator()(PictureId& v) {
        const std::uint8_t p = in.u8();
        if (p >= pictureCount) in.fail();
        v = static_cast<PictureId>(p);
    }
    void operator()(Stage& v) {
        const std::uint8_t s = in.u8();
        if (s > static_cast<std::uint8_t>(Stage::ended)) in.fail();
        v = static_cast<Stage>(s);
    }
};

template <typename Io, typename V>
void each(Io& io, V& v) {
    io(v);
}
// No count is written, N being part of the type, so an array of another length changes the format.
// The call inside picks this overload again for an array of arrays.
template <typename Io, typename V, std::size_t N>
void each(Io& io, V (&array)[N]) {
    for (auto& v : array) each(io, v);
}

template <typename Io, typename R>
void rect(Io& io, R& r) {
    each(io, r.left), each(io, r.top), each(io, r.width), each(io, r.height);
}
template <typename Io, typename V>
void vec(Io& io, V& v) {
    each(io, v.x), each(io, v.y);
}
template <typename Io, typename S>
void sprite(Io& io, S& s) {
    each(io, s.picture), vec(io, s.position), vec(io, s.origin), vec(io, s.scale);
    each(io, s.rotation), rect(io, s.rect);
}
template <typename Io, typename T>
void text(Io& io, T& t) {
    each(io, t.string), each(io, t.size);
    each(io, t.color.r), each(io, t.color.g), each(io, t.color.b), each(io, t.color.a);
    vec(io, t.position), each(io, t.bold);
}
template <typename Io, typename R>
void random(Io& io, R& r) {
    each(io, r.words), each(io, r.front), each(io, r.rear);
}
// Here and in plainParts the order is the file's order and nothing names the values, so moving,
// adding or dropping one makes existing recordings unreadable under the same recordingFormat.
// stateChecksum runs over these bytes too: a field left out is neither restored nor compared.
template <typename Io, typename F>
void field(Io& io, F& f) {
    each(io, f.scoredThisFrame), each(io, f.lastScore), random(io, f.random);
    sprite(io, f.ground), each(io, f.rowCounted);
    for (auto& s : f.leftBars) sprite(io, s);
    for (auto& s : f.rightBars) sprite(io, s);
    for (auto& r : f.barLooks) rect(io, r);
    each(io, f.leftBase), each(io, f.rightShift), each(io, f.scrollSpeed);
    each(io, f.swingAngle), each(io, f.swingRising), each(io, f.gapRoll), each(io, f.fallSpeed);
    each(io, f.hammerX), each(io, f.hammerY);
    for (auto* bounds :
         {&f.leftBarBounds, &f.rightBarBounds, &f.leftHammerBounds, &f.rightHammerBounds})
        for (auto& r : *bounds) rect(io, r);
    for (auto& s : f.hammers) sprite(io, s);
}

// Every field of the state but the optional ones, in declaration order.
template <typename Io, typename G>
void plainParts(Io& io, G& g) {
    each(io, g.scoreString), each(io, g.bestScoreLines), each(io, g.hintString);
    each(io, g.driftSpeedCaps), each(io, g.score), each(io, g.bestScores), each(io, g.driftAccels);
    for (auto* t : {&g.loadingText, &g.signatureText, &g.youDiedText, &g.newHighScoreText,
                    &g.scoreText, &g.difficultyText})
        text(io, *t);
    for (auto& t : g.bestScoreTexts) text(io, t);
    for (auto* t : {&g.hintText, &g.difficultyOptionText, &g.sfxOptionText, &g.musicOptionText,
                    &g.settingsTitleText, &g.playText, &g.useSpaceText, &g.mouseButtonText,
                    &g.arrowsHintText, &g.highscoresTitleText})
        text(io, *t);
    for (auto& t : g.bestScoreLabels) text(io, t);
    sprite(io, g.backdropSprite), sprite(io, g.overlaySprite);
    for (auto& r : g.craftFrames) rect(io, r);
    sprite(io, g.craft);
    for (auto& p : g.assets.pictures) each(io, p.width), each(io, p.height);
    rect(io, g.craftBounds);
    each(io, g.animClockStartUs), each(io, g.menuKeyClockStartUs);
    each(io, g.animElapsedUs), each(io, g.menuKeyElapsedUs);
    random(io, g.random);
    each(io, g.waitingToStart), each(io, g.inMainMenu), each(io, g.pressLatch);
    each(io, g.facingLeft), each(io, g.tilt), each(io, g.driftSpeed), each(io, g.difficulty);
    each(io, g.difficultyChoice), each(io, g.selectedRow), each(io, g.sfxLevel);
    each(io, g.musicLevel), each(io, g.bestScoresChanged);
    each(io, g.musicStarted), each(io, g.sfxVolume), each(io, g.musicVolume);
    each(io, g.stage), each(io, g.windowOpen), each(io, g.iteration);
    each(io, g.inDeathSequence), each(io, g.craftImage);
}

// ---------------------------------------------------------------- samples

enum Record : std::uint8_t { stepRecord = 'S', repeatRecord = 'R', endRecord = 'E' };

// What follows the flags comes in a fixed order: keys, time, score lines, picture sizes, the check
// byte that every step has, the full check. A step with no flag set is three bytes: mark, flags,
// check. The bit 0x80 has no meaning, and readStep refuses it.
enum Flag : std::uint8_t {
    keysChanged = 0x01,    // the keys follow, as 16 bits
    offBeat = 0x02,        // the time since the last step follows, as its distance from a frame
    quitFlag = 0x04,       // the window's close request or Escape
    scoreRead = 0x08,      // the step read the score file
    scoreChanged = 0x10,   // ...and found other lines than the last read: they follow
    assetsFollow = 0x20,   // start-up's facts of the assets follow
    fullCheckFlag = 0x40,  // the whole 64-bit check follows
};

bool sameRead(const ScoreFileRead& a, const ScoreFileRead& b) {
    for (int d = 0; d < 3; ++d)
        if (a.lines[d] != b.lines[d]) return false;
    return true;
}

}  // namespace

std::string stateBytes(const GameState& game) {
    Out out;
    Writing w{out};
    plainParts(w, game);
    out.flag(game.newHighScore.has_value());
    if (game.newHighScore) out.flag(*game.newHighScore);
    out.flag(game.field.has_value());
    if (game.field) field(w, *game.field);
    return out.bytes;
}

// There are two kinds of failure: damaged bytes leave `problem` untouched, while a value out of
// range puts its sentence there. parse tells them apart by that. A null `problem` drops the
// sentence.
std::optional<GameState> stateFromBytes(const std::string& bytes, std::string* problem) {
    In in(bytes);
    Reading r{in};
    GameState game;
    plainParts(r, game);
    if (in.flag()) game.newHighScore = in.flag();
    if (in.flag()) {
        // These arguments only serve to construct a field; the read below puts the file's values
        // in it.
        game.field.emplace(0, GapRandom::seeded(), FieldPictures{});
        field(r, *game.field);
    }
    // Bytes left over are damage too. This comes before the ranges, so that a half-read state is
    // not judged by zeros that were never in the file.
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    const std::string outside = ranges::outOfRange(game);
    if (!outside.empty()) {
        if (problem) *problem = outside;
        return std::nullopt;
    }
    return game;
}

// Each byte is mixed in before the whole is multiplied, wrapping at 64 bits, so the result depends
// on the bytes' order as well as their values. Every call writes the whole state out again.
std::uint64_t stateChecksum(const GameState& game) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : stateBytes(game)) {
        // Without the cast, a byte of 0x80 or more would be sign-extended into the upper bits
        // where char is signed, and the check would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool looksLikeRecording(const std::string& bytes) {
    return bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) == 0;
}

// The header is the magic, the format, the version's text, the state's bytes behind their length,
// and eight bytes of check. The check is xored with the size of all that stands before it, taken
// before the check itself is appended; parse gets the same number from in.at() at that point.
RecordingWriter::RecordingWriter(const GameState& start, const std::string& gameVersion) {
    Out out;
    out.bytes.assign(magic, sizeof magic);
    out.u16(recordingFormat);
    out.text(gameVersion);
    out.text(stateBytes(start));
    // The header's own check: a damaged header is refused before anything shows.
    out.u64(stateChecksum(start) ^ out.bytes.size());
    header_ = out.bytes;
}

// To be asked before the step, as stepOnce does: the step changes the state these answers come
// from.
StepReads stepReads(const GameState& game) {
    return {readsEvents(game), readsScoreFile(game), game.stage == Stage::loaded};
}

// Must be called once for each step, in order: keys, clock and score lines are written only where
// they differ from what the last calls left, and the first call writes its keys and clock reading
// whole.
std::string RecordingWriter::step(const StepReads& before, const Sample& sample,
                                  const GameState& after) {
    Out out;
    std::uint8_t flags = 0;
    const std::uint16_t keys = keyBits(sample.keys);
    const bool firstStep = pictures_ == 0;
    if (firstStep || keys != keyBits(lastKeys_)) flags |= keysChanged;
    const std::int64_t dt = sample.nowUs - lastNowUs_;
    // A step exactly one frame after the last costs no clock bytes. One that is 250 us late writes
    // 250, which signedVarint turns into 500, two bytes.
    if (firstStep || dt != frameTimeUs) flags |= offBeat;
    if (before.events && sample.quit) flags |= quitFlag;
    const bool reads = before.scoreFile;
    if (reads) {
        flags |= scoreRead;
        if (!lastRead_ || !sameRead(*lastRead_, sample.scoreFile)) flags |= scoreChanged;
    }
    if (before.assets && sample.assets) flags |= assetsFollow;
    const std::int64_t picture = pictures_++;
    const std::uint64_t check = stateChecksum(after);
    if ((picture + 1) % fullCheckEvery == 0) flags |= fullCheckFlag;

    out.u8(stepRecord);
    out.u8(flags);
    if (flags & keysChanged) out.u16(keys);
    if (flags & offBeat) firstStep ? out.i64(sample.nowUs) : out.signedVarint(dt - frameTimeUs);
    if (flags & scoreChanged) {
        for (const auto& line : sample.scoreFile.lines) {
            out.flag(line.has_value());
            if (line) out.text(*line);
        }
    }
    if (flags & assetsFollow)
        for (const PictureSize& p : sample.assets->pictures) out.i32(p.width), out.i32(p.height);
    // One byte keeps a step small. A wrong state can match it by chance, which the full check
    // every fullCheckEvery pictures is there to catch.
    out.u8(static_cast<std::uint8_t>(check));
    if (flags & fullCheckFlag) out.u64(check);

    lastKeys_ = sample.keys;
    lastNowUs_ = sample.nowUs;
    // Kept only from steps that read the file: another step's sample may carry no lines, and
    // storing it would make the next unchanged read look like a change.
    if (reads) lastRead_ = sample.scoreFile;
    return out.bytes;
}

// The count lets parse notice steps lost or added before the end, and the check covers the whole
// state after the last step.
std::string RecordingWriter::end(const GameState& last) {
    Out out;
    out.u8(endRecord);
    out.varint(static_cast<std::uint64_t>(pictures_));
    out.u64(stateChecksum(last));
    return out.bytes;
}

// Returns "" or a phrase for parse to put in its message. The cursor's place and count move on
// only once the whole step is read, so after a failure cursor.picture still names the bad picture.
// Its keys and clock may have changed by then, so a cursor that failed must not be read on from.
std::string readStep(const std::string& bytes, StepCursor& cursor, RecordedStep& step) {
    In in(bytes, cursor.at);
    if (in.u8() != stepRecord) return "damaged";
    const std::uint8_t flags = in.u8();
    if (flags & ~(keysChanged | offBeat | quitFlag | scoreRead | scoreChanged | assetsFollow |
                  fullCheckFlag))
        return "damaged";
    if ((flags & scoreChanged) && !(flags & scoreRead)) return "damaged";
    if (flags & keysChanged) {
        const std::uint16_t keys = in.u16();
        if (keys & ~ranges::everyKey) return "damaged: it presses keys this game has not";
        cursor.keys = keysFromBits(keys);
    }
    if (!(flags & offBeat)) {
        cursor.nowUs += frameTimeUs;
    } else if (cursor.picture == 0) {
        cursor.nowUs = in.i64();
    } else {
        // Bounded before it is added: two readings in range are never
        // further apart than this.
        const std::int64_t late = in.signedVarint();
        if (late < -2 * ranges::latestClock || late > 2 * ranges::latestClock)
            return "out of range: its clock jumps by " + std::to_string(late) + " us";
        cursor.nowUs += frameTimeUs + late;
    }
    // Asked for steps on the beat as well: each adds a frame's time, and enough of them could
    // carry a reading past the bound.
    if (!ranges::clockInRange(cursor.nowUs))
        return "out of range: its clock reads " + std::to_string(cursor.nowUs) + " us";
    step.sample.keys = cursor.keys;
    step.sample.nowUs = cursor.nowUs;
    step.sample.quit = flags & quitFlag;
    step.sample.scoreFile = ScoreFileRead{};
    if (flags & scoreRead) {
        if (flags & scoreChanged) {
            ScoreFileRead read;
            read.taken = true;
            // No longer than the game's own reader keeps a line.
            for (auto& line : read.lines)
                if (in.flag()) line = in.text(scoreLineKeep);
            cursor.lastRead = read;
        }
        // The first read in a recording has to bring its lines; only later ones can repeat them.
        if (!cursor.lastRead) return "damaged";
        step.sample.scoreFile = *cursor.lastRead;
    }
    step.sample.assets.reset();
    if (flags & assetsFollow) {
        AssetFacts facts;
        for (PictureSize& p : facts.pictures) {
            p.width = in.i32(), p.height = in.i32();
            // ok() is asked first so that bytes running out are reported as cut short and not as
            // an odd picture size.
            if (in.ok() && !ranges::pictureInRange(p))
                return "out of range: a picture of " + std::to_string(p.width) + " x " +
                       std::to_string(p.height);
        }
        step.sample.assets = facts;
    }
    // Comes before the ok() test, since a line too long clears ok_ as well and would otherwise be
    // called cut short.
    if (in.tooLong()) return "damaged: a score line longer than the game reads";
    step.checkByte = in.u8();
    step.fullCheck.reset();
    if (flags & fullCheckFlag) step.fullCheck = in.u64();
    if (!in.ok()) return "cut short";
    cursor.at = in.at();
    ++cursor.picture;
    return "";
}

// Decodes and bounds every step once without running any, so a file damaged in its middle is
// refused before its first picture. Whether the states agree is left to agrees(), which needs the
// game's own state after each step.
std::optional<Recording> Recording::parse(std::string bytes, std::string& problem) {
    if (!looksLikeRecording(bytes)) {
        problem = "not a recording of this game";
        return std::nullopt;
    }
    // The ranges count on this limit: it bounds the number of steps, and with it how far the score
    // and other counts can grow.
    if (bytes.size() > ranges::mostRecordingBytes) {
        problem = tooLargeForARecording();
        return std::nullopt;
    }
    In in(bytes, sizeof magic);
    const std::uint16_t format = in.u16();
    if (!in.ok()) {
        problem = "the recording is cut short";
        return std::nullopt;
    }
    if (format != recordingFormat) {
        problem = "the recording's format is version " + std::to_string(format) +
                  ", this game reads version " + std::to_string(recordingFormat);
        return std::nullopt;
    }
    Recording r;
    r.gameVersion_ = in.text();
    const std::string state = in.text(ranges::mostRecordingBytes);
    const std::size_t headerSize = in.at();
    const std::uint64_t headerCheck = in.u64();
    if (!in.ok()) {
        problem = "the recording is cut short";
        return std::nullopt;
    }
    std::string outside;
    std::optional<GameState> start = stateFromBytes(state, &outside);
    // Asked before damage, as stateFromBytes returns nothing in both cases and only this one can
    // name the field.
    if (!outside.empty()) {
        problem = "the recording's start is out of range: " + outside;
        return std::nullopt;
    }
    if (!start || (stateChecksum(*start) ^ headerSize) != headerCheck) {
        problem = "the recording's start is damaged";
        return std::nullopt;
    }
    r.start_ = std::move(*start);
    r.first_.at = in.at();

    StepCursor cursor = r.first_;
    RecordedStep step;
    // Steps that run exactly to the last byte with no end record are accepted too; lastCheck_ is
    // then not set here, and there is no count to compare.
    while (cursor.at < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[cursor.at]) == endRecord) {
            In end(bytes, cursor.at + 1);
            const std::uint64_t count = end.varint();
            r.lastCheck_ = end.u64();
            if (!end.ok() || count != static_cast<std::uint64_t>(cursor.picture) || !end.atEnd()) {
                problem = "the recording's end is damaged";
                return std::nullopt;
            }
            r.ended_ = true;
            break;
        }
        const std::string wrong = readStep(bytes, cursor, step);
        // Compares with readStep's exact text, so the two must change together.
        if (wrong == "cut short") {
            problem = "the recording is cut short at picture " + std::to_string(cursor.picture);
            return std::nullopt;
        }
        if (!wrong.empty()) {
            problem = "the recording's picture " + std::to_string(cursor.picture) + " is " + wrong;
            return std::nullopt;
        }
    }
    r.stepCount_ = cursor.picture;
    // Moved only now, because the loop above reads from `bytes`. first_ holds an offset and not a
    // pointer, so it stays valid after the move.
    r.bytes_ = std::move(bytes);
    return r;
}

bool agrees(const RecordedStep& step, const GameState& after) {
    const std::uint64_t check = stateChecksum(after);
    if (static_cast<std::uint8_t>(check) != step.checkByte) return false;
    // A step that carries no full check is judged by its one byte alone.
    return !step.fullCheck || *step.fullCheck == check;
}

std::string tooLargeForARecording() {
    return "the recording is larger than " + std::to_string(ranges::mostRecordingBytes >> 20) +
           " MiB, longer than any session of this game";
}

std::string disagreement(std::int64_t picture) {
    return "recording disagrees with this game at picture " + std::to_string(picture);
}
