// The desktop back-end: what the game's pictures and sounds are on a desktop
// PC, through SFML. The window and its view, the font and one sf::Text per
// text of the rules, a texture per picture (the backdrop and the overlay
// kept by their parts), the music and the effects. It draws and plays what
// a step of the rules returns, and nothing of the rules lives here.
//
// Members are declared in the order start-up makes them, so they are built
// in that order and destroyed in reverse: sounds go before their buffers,
// sprites before their textures, texts before the font.
#pragma once

#include <SFML/Audio.hpp>
#include <SFML/Audio/AlResource.hpp>
#include <SFML/Graphics.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game.hpp"

// A part of a screen-sized picture, drawn with its own blending. The
// backdrop and the overlay are drawn by parts; see pictures.cpp for why.
struct PicturePart {
    sf::Sprite sprite;
    sf::BlendMode blend;
};

// Holds the audio output open: SFML opens it when the first of its audio
// objects is made and closes it when the last one goes, and this one makes
// no OpenAL call of its own, so it can ask whether there is an output at all.
struct AudioOutputHold : sf::AlResource {};

// The sound objects, members in the order start-up makes them: the output
// first and gone last, buffers before the sounds that play them, so each
// sound goes before its buffer.
struct DesktopAudio {
    AudioOutputHold output;
    sf::Music backgroundMusic;
    sf::SoundBuffer pointBuffer;
    sf::SoundBuffer hitBuffer;
    sf::SoundBuffer flipBuffer;
    sf::Sound pointSound;
    sf::Sound flipSound;
    sf::Sound hitSound;
};

struct Desktop {
    explicit Desktop(std::string dataDir_) : dataDir(std::move(dataDir_)) {}
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    std::string dataDir;
    // Full screen at 1920 x 1080 unless the command line asks for a window.
    sf::VideoMode windowMode{1920, 1080, 32};
    sf::Uint32 windowStyle{sf::Style::Fullscreen};

    sf::RenderWindow window;
    sf::View gameView;
    sf::Font font;
    sf::Image iconImage;
    // The screen's text for each of the rules' texts, and what it was last
    // given: setting a string lays the text out anew, so it is set only when
    // the rules' string changed.
    struct ScreenText {
        sf::Text shown;
        std::string string;  // the rules' string it was last given
    };
    std::map<const Text*, ScreenText> texts;

    // The pictures, a texture each; the backdrop and overlay by their parts.
    sf::Texture textures[pictureCount];
    PicturePart backdropPart;
    std::vector<PicturePart> overlayParts;
    bool groundOpaque{false};  // the ground's picture is opaque all over

    // What the last picture was drawn from, as bytes, and the pixels of the
    // two pictures last drawn twice in a row (see pictures.cpp).
    struct KeptPicture {
        std::string drawnFrom;  // empty: none, or `pixels` no longer right
        sf::Texture pixels;
        unsigned long long usedAt = 0;
    };
    struct KeptPictures {
        std::string lastDrawn;
        KeptPicture pictures[2];
        unsigned long long now = 0;
    } kept;

    // The music and the effects, made once the pictures are in; none when
    // there is no audio output.
    std::unique_ptr<DesktopAudio> audio;
    bool audioAvailable{false};
    float sfxVolume{100.0f};
    float musicVolume{100.0f};
};

// Opens the window: full screen or as asked, its view the 1920 x 1080 of
// the rules, the pointer hidden.
void openWindow(Desktop& desktop);

// Start-up, before the first picture: the font the loading text needs.
void loadFont(Desktop& desktop);
// Start-up, while "Loading..." shows: the icon, the pictures and the sound,
// in the order the rules give; returns what the rules need to know of them.
AssetFacts loadAssets(Desktop& desktop);
// Start-up, still while "Loading..." shows: every way of drawing and every
// glyph used once, unseen, so no frame of the loop pays for its first use.
void warmUp(Desktop& desktop, const GameState& game);

// Start-up, after the pictures: the audio output, the music (started) and
// the effects; nothing when there is no output.
void startAudio(Desktop& desktop);

// Draws a step's picture into the window's back buffer (not shown yet).
void drawFrame(Desktop& desktop, const Frame& frame);
// Whatever changes a texture the pictures are drawn from calls this, so
// that the next picture is drawn whole (the loads and the warm-up do).
void forgetKeptPicture(Desktop& desktop);
// The parts of a picture, as drawFrame draws them, for whoever needs to
// draw something between them: the backdrop (leaving out the rows the
// field's `ground` covers, when it may), the field's sprites (ground first)
// and the overlay; and a sprite of the rules as SFML's.
void drawBackdropAround(Desktop& desktop, const Sprite* ground);
void drawField(Desktop& desktop, const Sprite* sprites, int count);
void drawOverlay(Desktop& desktop);
sf::Sprite screenSprite(const Desktop& desktop, const Sprite& sprite);

// Starts a step's effects and puts its volumes on the speakers.
void playFrame(Desktop& desktop, const Frame& frame);
// Whether the music is being heard (not only asked for).
bool musicPlaying(const Desktop& desktop);
