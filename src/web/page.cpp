// What the page gives the game. See page.hpp.
#include "page.hpp"

#include <emscripten.h>

#include "assets.hpp"

namespace {

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, showState,
      (const char* mode, const char* phase, double pictures, const char* best0, const char* best1,
       const char* best2, int settled),
      {
          var state = window.vantrel || (window.vantrel = {});
          if (!state.mode) {
              // The game's own first picture replaces the page's "Loading...".
              var loading = document.getElementById('loading');
              if (loading) loading.remove();
          }
          state.mode = UTF8ToString(mode);
          state.phase = UTF8ToString(phase);
          state.pictures = pictures;
          state.bestScoreLines = [ UTF8ToString(best0), UTF8ToString(best1), UTF8ToString(best2) ];
          state.scoresStored = settled != 0;
          if (state.phase == 'menu' && state.menuShownMs == null)
              state.menuShownMs = performance.now();
      });
// clang-format on

}  // namespace

AssetFacts loadPictures(Page& page) {
    AssetFacts facts;
    for (int p = 1; p < pictureCount; ++p) {
        const PictureId picture = static_cast<PictureId>(p);
        const DecodedPicture decoded = decodePicture(assetPath(page.dataDir, pictureFile(picture)));
        facts.of(picture) = {decoded.width, decoded.height};
        page.screen.setPicture(picture, decoded.width, decoded.height, decoded.rgba.data());
    }
    return facts;
}

void publishState(const Page& page, const char* mode, const GameState& game, long long pictures) {
    showState(mode, phaseName(game), static_cast<double>(pictures), game.bestScoreLines[0].c_str(),
              game.bestScoreLines[1].c_str(), game.bestScoreLines[2].c_str(),
              page.store.settled() ? 1 : 0);
}
