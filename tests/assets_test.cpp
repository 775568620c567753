// Damaged assets: each of the game's files (its one table of them) missing, empty, cut in
// half, replaced by random bytes, kept only as far as its header with random
// bytes after it, or a named pipe in its place (and the icon at another size). Whatever the damage,
// the game starts, draws what it has, stays playable through the settings, a
// run with flips, a death and the menu, and ends with status 0 on Escape.
// The sanitizer build runs the same table; a read past a picture or a sound
// shows there as a report on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <random>

#include "asset_table.hpp"
#include "support.hpp"

namespace {

enum class Damage {
    missing,
    empty,
    firstHalf,
    randomBytes,
    randomAfterHeader,
    otherSize,
    namedPipe
};

struct AssetCase {
    const char* file;
    Damage damage;
};

const char* damageName(Damage damage) {
    switch (damage) {
        case Damage::missing:
            return "missing";
        case Damage::empty:
            return "empty";
        case Damage::firstHalf:
            return "firstHalf";
        case Damage::randomBytes:
            return "randomBytes";
        case Damage::randomAfterHeader:
            return "randomAfterHeader";
        case Damage::otherSize:
            return "otherSize";
        case Damage::namedPipe:
            return "namedPipe";
    }
    return "?";
}

void PrintTo(const AssetCase& c, std::ostream* out) {
    *out << c.file << ' ' << damageName(c.damage);
}

std::string caseName(const ::testing::TestParamInfo<AssetCase>& info) {
    std::string name = std::string(info.param.file) + "_" + damageName(info.param.damage);
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

// Random bytes from a seed of the file's own, so every run damages alike.
std::string randomBytes(std::size_t count, const std::string& seedText) {
    std::seed_seq seed(seedText.begin(), seedText.end());
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

void damage(const fs::path& file, Damage how) {
    const std::string whole = readFile(file);
    switch (how) {
        case Damage::missing:
            fs::remove(file);
            break;
        case Damage::empty:
            writeFile(file, "");
            break;
        case Damage::firstHalf:
            writeFile(file, whole.substr(0, whole.size() / 2));
            break;
        case Damage::randomBytes:
            writeFile(file, randomBytes(whole.size(), file.filename().string()));
            break;
        case Damage::randomAfterHeader: {
            // Past the format's signature, so the decoders go on into the garbage.
            const std::size_t head = std::min<std::size_t>(64, whole.size());
            writeFile(file, whole.substr(0, head) +
                                randomBytes(whole.size() - head, file.filename().string() + "+"));
            break;
        }
        case Damage::otherSize: {
            sf::Image image;
            image.create(48, 20, sf::Color(200, 40, 40));
            ASSERT_TRUE(image.saveToFile(file.string()));
            break;
        }
        case Damage::namedPipe:
            // Opened to be read, a pipe waits for a writer; none ever comes.
            fs::remove(file);
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
            break;
    }
}

// Settings (hard, so the hammers swing; the change applies the volumes too),
// a run with two flips, into the right wall, a few frames of the menu, then
// Escape. The lines after Escape are never reached: the game has ended.
const std::string playThrough =
    "6 return\n12 -\n1 right\n12 -\n1 backspace\n1 -\n"
    "1 space\n4 -\n1 space\n4 -\n1 space\n90 -\n"
    "1 escape\n20 -\n";
const long long escapeIteration = 6 + 12 + 1 + 12 + 1 + 1 + 1 + 4 + 1 + 4 + 1 + 90;
// A main-menu picture before anything else is pressed.
const long long menuPicture = 3;

class DamagedAsset : public ::testing::TestWithParam<AssetCase> {};

TEST_P(DamagedAsset, TheGameStartsStaysPlayableAndEndsWithStatusZeroOnEscape) {
    const AssetCase c = GetParam();
    const auto prepare = [&](const fs::path& dir) { damage(dir / "data" / c.file, c.damage); };
    ReplayOptions inAWindow;
    inAWindow.prepare = prepare;
    inAWindow.shots = {menuPicture};
    inAWindow.screen = smallScreen;
    const Replay r = runReplay(playThrough, inAWindow);
    ASSERT_EQ(r.status, 0) << r.errors;
    // Without a window the game finds the same of every asset, and so plays
    // the same, picture by picture.
    ReplayOptions headless;
    headless.prepare = prepare;
    headless.withoutDisplay = true;
    const Replay h = runReplay(playThrough, headless);
    ASSERT_EQ(h.status, 0) << h.errors;
    ASSERT_EQ(h.pictures.size(), r.pictures.size());
    for (std::size_t i = 0; i < r.pictures.size(); ++i)
        ASSERT_EQ(h.pictures[i], r.pictures[i]) << "picture " << i;
    for (const char* report :
         {"AddressSanitizer", "LeakSanitizer", "runtime error", "Segmentation"})
        EXPECT_EQ(r.errors.find(report), std::string::npos) << r.errors;
    ASSERT_FALSE(r.pictures.empty());

    // The phases in the order the script visits them.
    std::vector<std::string> phases;
    long long flips = 0, hits = 0;
    for (const json& p : r.pictures) {
        if (phases.empty() || phases.back() != p["phase"]) phases.push_back(p["phase"]);
        for (const std::string s : p["sounds"]) {
            flips += s == "flip";
            hits += s == "hit";
        }
    }
    const std::vector<std::string> expected = {"startup", "menu",  "settings", "menu",
                                               "run",     "death", "menu"};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(flips, 2);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(r.pictures.back()["iteration"], escapeIteration)
        << "the game should end in the frame that takes Escape";
    EXPECT_EQ(r.pictures.back()["difficulty"], 2) << "the settings took their key";

    // Whatever is lost, the rest of the menu is drawn: never a blank screen.
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(r.shot(menuPicture).string()));
    ASSERT_EQ(r.pictures[menuPicture]["phase"], "menu");
    int lit = 0, all = 0;
    for (unsigned y = 0; y < shot.getSize().y; y += 2)
        for (unsigned x = 0; x < shot.getSize().x; x += 2) {
            const sf::Color p = shot.getPixel(x, y);
            lit += p.r + p.g + p.b > 60;
            ++all;
        }
    EXPECT_GT(lit * 32, all) << "a blank menu: " << r.shot(menuPicture);
}

std::vector<AssetCase> allCases() {
    std::vector<AssetCase> cases;
    for (const AssetFile& asset : assetFiles)
        for (Damage d : {Damage::missing, Damage::empty, Damage::firstHalf, Damage::randomBytes,
                         Damage::randomAfterHeader, Damage::namedPipe})
            cases.push_back({asset.name, d});
    cases.push_back({assetFile(AssetRole::icon), Damage::otherSize});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryAsset, DamagedAsset, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
