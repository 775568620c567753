// Pictures. See pictures.hpp.
//
// On Mesa's software renderer a frame's cost is the pixels it fills, and the
// backdrop and the overlay each cover the screen. The overlay is a frame
// round the shaft: opaque at the sides, clear in the middle. So only the
// overlay's columns that show anything are kept (packed side by side in
// overlayTexture), the opaque ones drawn without blending, and only the
// backdrop's columns that the overlay does not hide are drawn, without
// blending where the backdrop is opaque. The backdrop's texture keeps only
// those columns, read from its file band by band (see pngrows.hpp). Each
// gives the very pixels the whole pictures would; pictures of other shapes
// are drawn whole.
//
// The field's ground is drawn straight after the backdrop, and at rest it is
// an opaque picture exactly as wide as the backdrop's part: the backdrop's
// rows under it would be painted over at once (a sixth of the screen on the
// menus), so they are left out while the ground covers them. Being opaque,
// the ground itself is drawn without blending, which gives the same pixels
// at a fraction of the cost.
#include "pictures.hpp"

#include <SFML/OpenGL.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "game.hpp"
#include "pngrows.hpp"

void clearWindow(Game& game) {
    game.window.clear(sf::Color(0, 0, 0, 255));
    game.log.draws.clear();
}

void drawItem(Game& game, const sf::Drawable& item, const char* name) {
    game.window.draw(item, sf::RenderStates::Default);
    game.log.draws.push_back(name);
}

namespace {

void drawPart(Game& game, const PicturePart& part, const sf::Sprite& whole) {
    sf::RenderStates states(whole.getTransform());
    states.blendMode = part.blend;
    game.window.draw(part.sprite, states);
}

void drawBackdropParts(Game& game) { drawPart(game, game.backdropPart, game.backdropSprite); }

void drawOverlayParts(Game& game) {
    for (const PicturePart& part : game.overlayParts) drawPart(game, part, game.overlaySprite);
}

// What a column of a picture shows.
enum class Column { clear, mixed, opaque };

std::vector<Column> columnsOf(const sf::Image& picture) {
    const sf::Vector2u size = picture.getSize();
    std::vector<Column> columns(size.x, Column::clear);
    // SFML complains when asked for the pixels of a picture that failed to load.
    if (size.x == 0 || size.y == 0) return columns;
    const sf::Uint8* pixels = picture.getPixelsPtr();
    // Row by row, the way the pixels lie in memory.
    std::vector<bool> anyShown(size.x, false), allOpaque(size.x, true);
    for (std::size_t i = 0; i < std::size_t{size.x} * size.y; ++i) {
        const sf::Uint8 alpha = pixels[i * 4 + 3];
        const std::size_t x = i % size.x;
        if (alpha != 0) anyShown[x] = true;
        if (alpha != 255) allOpaque[x] = false;
    }
    for (unsigned x = 0; x < size.x; ++x)
        columns[x] = allOpaque[x] ? Column::opaque : anyShown[x] ? Column::mixed : Column::clear;
    return columns;
}

struct ColumnRun {
    int left, width;
    bool opaque;
};

// Runs of columns that show something, opaque ones apart from the rest.
// Runs of the same kind closer than a few columns are one: a part costs a
// draw of its own.
std::vector<ColumnRun> shownRuns(const std::vector<Column>& columns) {
    std::vector<ColumnRun> runs;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        if (columns[x] == Column::clear) continue;
        const bool opaque = columns[x] == Column::opaque;
        if (!runs.empty() && runs.back().opaque == opaque &&
            x - (runs.back().left + runs.back().width) < 32 &&
            (!opaque || runs.back().left + runs.back().width == x))
            runs.back().width = x + 1 - runs.back().left;
        else
            runs.push_back({x, 1, opaque});
    }
    return runs;
}

}  // namespace

namespace {

// The screen rows of the backdrop's part (`part`, where it lies on the
// screen) above the ground, when the ground hides all the part's rows below
// them; else all of its rows.
int backdropRowsShown(const Game& game, const sf::IntRect& part) {
    const int all = part.top + part.height;
    if (!game.groundOpaque || !game.field) return all;
    const sf::Sprite& ground = game.field->ground;
    const sf::IntRect rect = ground.getTextureRect();
    const sf::Vector2f at = ground.getPosition();
    const bool plain = ground.getRotation() == 0.0f && ground.getScale() == sf::Vector2f(1, 1) &&
                       ground.getOrigin() == sf::Vector2f(0, 0) && rect.width > 0 &&
                       rect.height > 0;
    const bool sameColumns = at.x == static_cast<float>(part.left) && rect.width == part.width;
    if (!plain || !sameColumns || at.y + static_cast<float>(rect.height) < all) return all;
    // A row whose middle the ground's edge passes below is still the backdrop's.
    return std::clamp(static_cast<int>(std::ceil(at.y)), part.top, all);
}

}  // namespace

void drawBackdrop(Game& game) {
    const sf::Sprite& sprite = game.backdropPart.sprite;
    const sf::IntRect whole = sprite.getTextureRect();
    // The texture holds only the part's columns; on the screen they begin
    // at the part's left edge, its rows the screen's own.
    const sf::IntRect onScreen(static_cast<int>(sprite.getPosition().x),
                               static_cast<int>(sprite.getPosition().y), whole.width, whole.height);
    const int rows = backdropRowsShown(game, onScreen) - onScreen.top;
    if (rows == whole.height) {
        drawBackdropParts(game);
    } else if (rows > 0) {
        PicturePart above = game.backdropPart;
        above.sprite.setTextureRect(sf::IntRect(whole.left, whole.top, whole.width, rows));
        drawPart(game, above, game.backdropSprite);
    }
    game.log.draws.push_back("backdropSprite");
}

void drawOverlay(Game& game) {
    drawOverlayParts(game);
    game.log.draws.push_back("overlaySprite");
}

namespace {

sf::BlendMode groundBlend(const Game& game) {
    return game.groundOpaque ? sf::BlendNone : sf::BlendAlpha;
}

}  // namespace

void drawField(Game& game) {
    game.field->draw(game.window, game.difficulty, groundBlend(game));
    game.log.draws.push_back("field");
}

void loadIcon(Game& game, const std::string& path) {
    game.iconImage.loadFromFile(path);
    // The window takes a 34 x 34 icon. Anything else (a missing picture, a
    // picture of another size) is skipped rather than read past its end.
    const sf::Vector2u size = game.iconImage.getSize();
    if (size.x == 34 && size.y == 34) game.window.setIcon(34, 34, game.iconImage.getPixelsPtr());
}

void loadCraftPicture(Game& game, const std::string& path) {
    game.craftTexture.loadFromFile(path);
    // The trace names the file without its folder.
    game.craftImage = path.substr(path.find_last_of('/') + 1);
}

namespace {

// The backdrop's columns kept in its texture, from `left` to `right` of
// the picture, and whether every pixel of them is opaque.
struct BackdropPart {
    int left = 0, right = 0;
    unsigned height = 0;
    bool opaque = false;
};

using ShownColumns = std::function<std::pair<int, int>(sf::Vector2u size)>;

// Band by band straight into the texture, so no whole copy of the picture
// is ever held beside it: the backdrop is the last and largest picture
// loaded, and its decoding would otherwise be the game's peak of memory.
bool streamBackdrop(Game& game, const ShownColumns& shownColumns, BackdropPart& part) {
    std::vector<std::uint8_t> kept;
    unsigned width = 0;
    PngBands to;
    to.begin = [&](unsigned w, unsigned h) {
        width = w;
        part.height = h;
        std::tie(part.left, part.right) = shownColumns(sf::Vector2u(w, h));
        part.opaque = part.left < part.right;
        return part.left == part.right ||
               game.backdropTexture.create(static_cast<unsigned>(part.right - part.left), h);
    };
    to.band = [&](unsigned top, unsigned count, const std::uint8_t* pixels) {
        if (part.left == part.right) return;
        const std::size_t keptRow = static_cast<std::size_t>(part.right - part.left) * 4;
        kept.resize(keptRow * count);
        for (unsigned row = 0; row < count; ++row) {
            const std::uint8_t* from = pixels + (std::size_t{row} * width + part.left) * 4;
            std::copy(from, from + keptRow, kept.data() + row * keptRow);
            for (std::size_t alpha = 3; alpha < keptRow; alpha += 4)
                part.opaque = part.opaque && from[alpha] == 255;
        }
        game.backdropTexture.update(kept.data(), static_cast<unsigned>(part.right - part.left),
                                    count, 0, top);
    };
    std::string error;
    return readPngBands(assetPath(game, "B0.png"), to, error);
}

BackdropPart loadBackdropColumns(Game& game, const ShownColumns& shownColumns) {
    BackdropPart part;
    if (streamBackdrop(game, shownColumns, part)) return part;
    // Not a plain PNG, or a damaged one: SFML's loader has the last word, as
    // for every other picture, and says what is wrong when it fails too.
    game.backdropTexture = sf::Texture();
    part = BackdropPart();
    sf::Image backdrop;
    // A picture that failed to load leaves its texture empty, and SFML has
    // said so once already.
    if (!backdrop.loadFromFile(assetPath(game, "B0.png"))) return part;
    part.height = backdrop.getSize().y;
    std::tie(part.left, part.right) = shownColumns(backdrop.getSize());
    if (part.left == part.right) return part;
    const std::vector<Column> columns = columnsOf(backdrop);
    part.opaque = std::all_of(columns.begin() + part.left, columns.begin() + part.right,
                              [](Column c) { return c == Column::opaque; });
    game.backdropTexture.loadFromImage(
        backdrop, sf::IntRect(part.left, 0, part.right - part.left, static_cast<int>(part.height)));
    return part;
}

}  // namespace

void loadBackdropAndOverlay(Game& game) {
    // One picture's pixels at a time, each let go as soon as its texture
    // holds them: two screen-sized pictures decoded at once would be the
    // game's peak of memory. The overlay comes first, as its packed texture
    // is the smaller one to keep while the backdrop is decoded.
    std::vector<Column> overlayColumns;
    std::vector<ColumnRun> runs;
    sf::Vector2u size;
    bool packed = false;  // overlayTexture holds the shown runs side by side
    {
        sf::Image parts;
        {
            sf::Image overlay;
            overlay.loadFromFile(assetPath(game, "B1.png"));
            size = overlay.getSize();
            overlayColumns = columnsOf(overlay);
            runs = shownRuns(overlayColumns);
            int shownWidth = 0;
            for (const ColumnRun& run : runs) shownWidth += run.width;
            packed = !runs.empty() && shownWidth * 4 <= static_cast<int>(size.x) * 3;
            if (!packed) {
                if (size.x > 0 && size.y > 0) game.overlayTexture.loadFromImage(overlay);
            } else {
                parts.create(static_cast<unsigned>(shownWidth), size.y, sf::Color::Transparent);
                int packedX = 0;
                for (const ColumnRun& run : runs) {
                    parts.copy(overlay, static_cast<unsigned>(packedX), 0,
                               sf::IntRect(run.left, 0, run.width, static_cast<int>(size.y)));
                    packedX += run.width;
                }
            }
        }
        if (packed) game.overlayTexture.loadFromImage(parts);
    }
    game.overlaySprite.setTexture(game.overlayTexture);

    game.overlayParts.clear();
    if (!packed) {
        game.overlayParts.push_back({sf::Sprite(game.overlayTexture), sf::BlendAlpha});
    } else {
        int packedX = 0;
        for (const ColumnRun& run : runs) {
            sf::Sprite part(game.overlayTexture,
                            sf::IntRect(packedX, 0, run.width, static_cast<int>(size.y)));
            part.setPosition(static_cast<float>(run.left), 0.0f);
            game.overlayParts.push_back({part, run.opaque ? sf::BlendNone : sf::BlendAlpha});
            packedX += run.width;
        }
    }

    // Of the backdrop only the columns between the outermost ones the
    // overlay hides are kept, when the two are of a size; else all of it.
    const auto shownColumns = [&](sf::Vector2u backdropSize) {
        int left = 0, right = static_cast<int>(backdropSize.x);
        if (backdropSize == size) {
            while (left < right && overlayColumns[left] == Column::opaque) ++left;
            while (right > left && overlayColumns[right - 1] == Column::opaque) --right;
        }
        return std::make_pair(left, right);
    };
    const BackdropPart backdrop = loadBackdropColumns(game, shownColumns);
    sf::Sprite part(game.backdropTexture, sf::IntRect(0, 0, backdrop.right - backdrop.left,
                                                      static_cast<int>(backdrop.height)));
    part.setPosition(static_cast<float>(backdrop.left), 0.0f);
    game.backdropSprite.setTexture(game.backdropTexture);
    game.backdropPart = {part, backdrop.opaque ? sf::BlendNone : sf::BlendAlpha};
}

// The software renderer compiles its code for each new way of drawing
// (texture, filter, blending) on first use; in the frame loop that would make
// a frame late. None of this is logged: it is in no picture.
void warmUpDrawing(Game& game, const std::vector<const sf::Drawable*>& texts) {
    sf::RenderWindow& window = game.window;
    // Whether the ground's picture is opaque all over (every field loads the
    // same one): only then may it stand in for the backdrop under it.
    const sf::Image ground = game.field->groundTexture.copyToImage();
    const std::vector<Column> groundColumns = columnsOf(ground);
    game.groundOpaque =
        !groundColumns.empty() && std::all_of(groundColumns.begin(), groundColumns.end(),
                                              [](Column c) { return c == Column::opaque; });
    drawBackdropParts(game);
    // Hard: the hammers too.
    game.field->draw(window, 2, groundBlend(game));
    window.draw(game.craft, sf::RenderStates::Default);
    drawOverlayParts(game);
    for (const sf::Drawable* text : texts) window.draw(*text, sf::RenderStates::Default);
    // The compiling happens as the draws are made; the drawing itself is
    // finished here, not in the first frame's budget.
    glFinish();
    window.clear(sf::Color(0, 0, 0, 255));
    window.draw(game.loadingText, sf::RenderStates::Default);
}
