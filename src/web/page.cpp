// What the page gives the game. See page.hpp.
#include "page.hpp"

#include <GLES2/gl2.h>
#include <emscripten.h>

#include "headless.hpp"

namespace {

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, showState,
      (const char* mode, const char* phase, double pictures, double iteration, const char* best0,
       const char* best1, const char* best2, int settled, int musicPlaying, double musicGain,
       double sfxGain, int drawnOn),
      {
          var state = window.vantrel || (window.vantrel = {});
          if (drawnOn && !state.drawnOn) {
              // The game's own first picture replaces the page's "Loading...".
              state.drawnOn = true;
              var loading = document.getElementById('loading');
              if (loading) loading.remove();
              Module.canvas.classList.remove('undrawn');
          }
          if (state.firstPictureMs == null) state.firstPictureMs = performance.now();
          state.mode = UTF8ToString(mode);
          state.phase = UTF8ToString(phase);
          state.pictures = pictures;
          state.iteration = iteration;
          state.bestScoreLines = [ UTF8ToString(best0), UTF8ToString(best1), UTF8ToString(best2) ];
          state.scoresStored = settled != 0;
          // What the speakers do: whether the music is heard (the page's audio
          // running), and the gains on the music and the effects.
          state.musicPlaying = musicPlaying != 0;
          state.musicGain = musicGain;
          state.sfxGain = sfxGain;
          // The menu's first picture is on the screen by the next animation
          // frame, when the browser has finished drawing it.
          if (state.phase == 'menu' && state.menuDrawnMs == null) {
              state.menuDrawnMs = performance.now();
              requestAnimationFrame(function() { state.menuShownMs = performance.now(); });
          }
      });
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, decodeInBrowser, (const char* names, Page* page), {
    var list = UTF8ToString(names).split('/');
    // shell.html's pictures, decoded as the page's pictures file comes.
    var picture = Module.vantrelPicture;
    var decoded = Module.vantrelPictures = {
        pictures: [], pending: list.length, usable: !!picture
    };
    if (!decoded.usable) return;
    list.forEach(function(name, i) {
        picture(name).then(function(bitmap) {
            decoded.pictures[i + 1] = bitmap;
            if (--decoded.pending == 0) Module._vantrel_pictures_decoded(page);
        });
    });
});

// Whether the browser decodes the pictures (decodeInBrowser found its decoder).
EM_JS(int, browserDecodes, (), {
    var decoded = Module.vantrelPictures;
    return decoded && decoded.usable ? 1 : 0;
});

EM_JS(int, fetchedIntoDataFolder, (const char* names), {
    if (!Module.vantrelFetch) return 1;
    return Module.vantrelFetch(UTF8ToString(names)) ? 1 : 0;
});
// clang-format on

// The pictures' files, '/' between them: the PNGs, or the page's own copies
// that the browser decodes, the same pixels in lossless WebP under the
// PNG's name with .webp for .png (src/web/CMakeLists.txt makes them so).
std::string pictureFiles(bool browsers) {
    std::string names;
    for (int p = 1; p < pictureCount; ++p) {
        std::string name = pictureFile(static_cast<PictureId>(p));
        const std::size_t png = name.rfind(".png");
        if (browsers && png != std::string::npos && png + 4 == name.size())
            name = name.substr(0, png) + ".webp";
        names += (names.empty() ? "" : "/") + name;
    }
    return names;
}

// Every picture the browser decoded into its texture (0 x 0 for one that failed).
AssetFacts takeBrowserPictures(Page& page) {
    AssetFacts facts;
    for (int p = 1; p < pictureCount; ++p) {
        const PictureId picture = static_cast<PictureId>(p);
        facts.of(picture) = page.screen.setPictureFromBrowser(picture);
    }
    // The uploads go to the browser's drawing now, to be done by the
    // menu's first picture rather than in it.
    glFlush();
    return facts;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_pictures_decoded(Page* page) {
    page->decodedPictures = takeBrowserPictures(*page);
    if (page->whenPicturesDecoded) page->whenPicturesDecoded();
}

void startBrowserDecodes(Page& page) { decodeInBrowser(pictureFiles(true).c_str(), &page); }

const std::optional<AssetFacts>& pictureFacts(Page& page) {
    // A browser with no decoder of its own takes the PNGs, as the desktop does.
    if (!page.decodedPictures && !browserDecodes() && picturePngsFetched())
        page.decodedPictures = loadPictures(page);
    return page.decodedPictures;
}

bool fetchedIntoData(const std::string& names) { return fetchedIntoDataFolder(names.c_str()) != 0; }

bool picturePngsFetched() {
    static const std::string names = pictureFiles(false);
    return fetchedIntoData(names);
}

AssetFacts loadPictures(Page& page) {
    return readAssetFacts(page.dataDir, [&](PictureId picture, const DecodedPicture& decoded) {
        page.screen.setPicture(picture, decoded.width, decoded.height, decoded.rgba.data());
    });
}

void publishState(const Page& page, const char* mode, const GameState& game, long long pictures) {
    showState(mode, phaseName(game), static_cast<double>(pictures),
              static_cast<double>(game.iteration), game.bestScoreLines[0].c_str(),
              game.bestScoreLines[1].c_str(), game.bestScoreLines[2].c_str(),
              page.store.settled() ? 1 : 0, page.speakers.musicPlaying() ? 1 : 0,
              page.speakers.musicGain(), page.speakers.sfxGain(), page.screen.drawnOn() ? 1 : 0);
}
