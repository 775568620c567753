// The desktop's pictures: the window, every draw of a step's frame, the
// loads of the textures and the drawing done only for speed.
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
#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>
#include <utility>

#include "asset_table.hpp"
#include "files.hpp"
#include "pngrows.hpp"
#include "screens.hpp"

namespace {

sf::Texture& backdropTexture(Desktop& desktop) {
    return desktop.textures[static_cast<int>(PictureId::backdrop)];
}
sf::Texture& overlayTexture(Desktop& desktop) {
    return desktop.textures[static_cast<int>(PictureId::overlay)];
}

sf::Color sfColor(Color c) { return sf::Color(c.r, c.g, c.b, c.a); }

// The rules' sprite as SFML's: the same place, origin, scale, turn and
// rectangle, on the picture's texture.
sf::Sprite sfSprite(const Desktop& desktop, const Sprite& sprite) {
    sf::Sprite s;
    if (sprite.picture != PictureId::none)
        s.setTexture(desktop.textures[static_cast<int>(sprite.picture)]);
    s.setTextureRect(
        sf::IntRect(sprite.rect.left, sprite.rect.top, sprite.rect.width, sprite.rect.height));
    s.setOrigin(sprite.origin.x, sprite.origin.y);
    s.setScale(sprite.scale.x, sprite.scale.y);
    s.setPosition(sprite.position.x, sprite.position.y);
    s.setRotation(sprite.rotation);
    return s;
}

void drawSprite(Desktop& desktop, const Sprite& sprite, sf::BlendMode blend = sf::BlendAlpha) {
    // A sprite whose picture could not be read has nothing to show.
    if (sprite.picture == PictureId::none) return;
    desktop.window.draw(sfSprite(desktop, sprite), sf::RenderStates(blend));
}

// The screen's text for one of the rules' texts, brought up to date.
sf::Text& screenText(Desktop& desktop, const Text& text) {
    auto [at, made] = desktop.texts.try_emplace(&text);
    sf::Text& shown = at->second.shown;
    if (made) shown.setFont(desktop.font);
    // Through the C locale, as the rules say a text takes its 8-bit string.
    if (made || at->second.string != text.string) {
        shown.setString(text.string);
        at->second.string = text.string;
    }
    if (shown.getCharacterSize() != text.size) shown.setCharacterSize(text.size);
    if (shown.getFillColor() != sfColor(text.color)) shown.setFillColor(sfColor(text.color));
    if (shown.getPosition() != sf::Vector2f(text.position.x, text.position.y))
        shown.setPosition(text.position.x, text.position.y);
    const sf::Uint32 style = text.bold ? sf::Text::Bold : sf::Text::Regular;
    if (shown.getStyle() != style) shown.setStyle(style);
    // Each setter lays the text out again, outline and all: only on a change.
    const TextOutline outline = textOutline(text);
    if (shown.getOutlineColor() != sfColor(outline.color))
        shown.setOutlineColor(sfColor(outline.color));
    if (shown.getOutlineThickness() != outline.thickness)
        shown.setOutlineThickness(outline.thickness);
    return shown;
}

void drawPart(Desktop& desktop, const PicturePart& part) {
    sf::RenderStates states;
    states.blendMode = part.blend;
    desktop.window.draw(part.sprite, states);
}

void drawOverlayParts(Desktop& desktop) {
    for (const PicturePart& part : desktop.overlayParts) drawPart(desktop, part);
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

// The screen rows of the backdrop's part (`part`, where it lies on the
// screen) above the ground, when the ground hides all the part's rows below
// them; else all of its rows.
int backdropRowsShown(const Desktop& desktop, const Sprite* ground, const sf::IntRect& part) {
    const int all = part.top + part.height;
    if (!desktop.groundOpaque || !ground) return all;
    const IntRect rect = ground->rect;
    const Vec2 at = ground->position;
    const bool plain = ground->rotation == 0.0f && ground->scale == Vec2{1, 1} &&
                       ground->origin == Vec2{0, 0} && rect.width > 0 && rect.height > 0;
    const bool sameColumns = at.x == static_cast<float>(part.left) && rect.width == part.width;
    if (!plain || !sameColumns || at.y + static_cast<float>(rect.height) < all) return all;
    // A row whose middle the ground's edge passes below is still the backdrop's.
    return std::clamp(static_cast<int>(std::ceil(at.y)), part.top, all);
}

void drawBackdrop(Desktop& desktop, const Sprite* ground) {
    const sf::Sprite& sprite = desktop.backdropPart.sprite;
    const sf::IntRect whole = sprite.getTextureRect();
    // The texture holds only the part's columns; on the screen they begin
    // at the part's left edge, its rows the screen's own.
    const sf::IntRect onScreen(static_cast<int>(sprite.getPosition().x),
                               static_cast<int>(sprite.getPosition().y), whole.width, whole.height);
    const int rows = backdropRowsShown(desktop, ground, onScreen) - onScreen.top;
    if (rows == whole.height) {
        drawPart(desktop, desktop.backdropPart);
    } else if (rows > 0) {
        PicturePart above = desktop.backdropPart;
        above.sprite.setTextureRect(sf::IntRect(whole.left, whole.top, whole.width, rows));
        drawPart(desktop, above);
    }
}

sf::BlendMode groundBlend(const Desktop& desktop) {
    return desktop.groundOpaque ? sf::BlendNone : sf::BlendAlpha;
}

void drawFieldSprites(Desktop& desktop, const Sprite* sprites, int count) {
    // The ground first; an opaque one gives the same pixels unblended.
    for (int i = 0; i < count; ++i)
        drawSprite(desktop, sprites[i], i == 0 ? groundBlend(desktop) : sf::BlendAlpha);
}

// The backdrop's columns kept in its texture, from `left` to `right` of
// the picture, and whether every pixel of them is opaque.
struct BackdropPart {
    int left = 0, right = 0;
    unsigned height = 0;
    int pictureWidth = 0;  // of the whole picture; 0 when it could not be read
    bool opaque = false;
};

using ShownColumns = std::function<std::pair<int, int>(sf::Vector2u size)>;

// Band by band straight into the texture, so no whole copy of the picture
// is ever held beside it: the backdrop is the last and largest picture
// loaded, and its decoding would otherwise be the game's peak of memory.
bool streamBackdrop(Desktop& desktop, const ShownColumns& shownColumns, BackdropPart& part) {
    std::vector<std::uint8_t> kept;
    unsigned width = 0;
    PngBands to;
    to.begin = [&](unsigned w, unsigned h) {
        width = w;
        part.height = h;
        part.pictureWidth = static_cast<int>(w);
        std::tie(part.left, part.right) = shownColumns(sf::Vector2u(w, h));
        part.opaque = part.left < part.right;
        return part.left == part.right ||
               backdropTexture(desktop).create(static_cast<unsigned>(part.right - part.left), h);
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
        backdropTexture(desktop).update(kept.data(), static_cast<unsigned>(part.right - part.left),
                                        count, 0, top);
    };
    std::string error;
    const std::string path = assetPath(desktop.dataDir, pictureFile(PictureId::backdrop));
    if (!isPlainFile(path)) return false;
    return readPngBands(path, to, error);
}

BackdropPart loadBackdropColumns(Desktop& desktop, const ShownColumns& shownColumns) {
    BackdropPart part;
    if (streamBackdrop(desktop, shownColumns, part)) return part;
    // Not a plain PNG, or a damaged one: SFML's loader has the last word, as
    // for every other picture, and says what is wrong when it fails too.
    backdropTexture(desktop) = sf::Texture();
    part = BackdropPart();
    sf::Image backdrop;
    // A picture that failed to load leaves its texture empty, and SFML has
    // said so once already.
    const std::string path = assetPath(desktop.dataDir, pictureFile(PictureId::backdrop));
    if (!isPlainFile(path) || !backdrop.loadFromFile(path)) return part;
    part.height = backdrop.getSize().y;
    part.pictureWidth = static_cast<int>(backdrop.getSize().x);
    std::tie(part.left, part.right) = shownColumns(backdrop.getSize());
    if (part.left == part.right) return part;
    const std::vector<Column> columns = columnsOf(backdrop);
    part.opaque = std::all_of(columns.begin() + part.left, columns.begin() + part.right,
                              [](Column c) { return c == Column::opaque; });
    backdropTexture(desktop).loadFromImage(
        backdrop, sf::IntRect(part.left, 0, part.right - part.left, static_cast<int>(part.height)));
    return part;
}

void loadIcon(Desktop& desktop) {
    const std::string path = assetPath(desktop.dataDir, assetFile(AssetRole::icon));
    if (isPlainFile(path)) desktop.iconImage.loadFromFile(path);
    // The window takes a 34 x 34 icon. Anything else (a missing picture, a
    // picture of another size) is skipped rather than read past its end.
    const sf::Vector2u size = desktop.iconImage.getSize();
    if (size.x == 34 && size.y == 34)
        desktop.window.setIcon(34, 34, desktop.iconImage.getPixelsPtr());
}

// A picture read whole into its texture; its size (0 x 0 when it could not
// be read, or is not a plain file) for the rules.
PictureSize loadPicture(Desktop& desktop, PictureId picture) {
    sf::Texture& texture = desktop.textures[static_cast<int>(picture)];
    const std::string path = assetPath(desktop.dataDir, pictureFile(picture));
    if (!isPlainFile(path)) {
        std::fprintf(stderr, "vantrel: %s is not a file that can be read\n", path.c_str());
        return {};
    }
    if (!texture.loadFromFile(path)) return {};
    return {static_cast<int>(texture.getSize().x), static_cast<int>(texture.getSize().y)};
}

// The backdrop and the overlay, and the parts they are drawn by; their sizes
// go into `facts`.
void loadBackdropAndOverlay(Desktop& desktop, AssetFacts& facts) {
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
            const std::string path = assetPath(desktop.dataDir, pictureFile(PictureId::overlay));
            if (isPlainFile(path)) overlay.loadFromFile(path);
            size = overlay.getSize();
            facts.of(PictureId::overlay) = {static_cast<int>(size.x), static_cast<int>(size.y)};
            overlayColumns = columnsOf(overlay);
            runs = shownRuns(overlayColumns);
            int shownWidth = 0;
            for (const ColumnRun& run : runs) shownWidth += run.width;
            packed = !runs.empty() && shownWidth * 4 <= static_cast<int>(size.x) * 3;
            if (!packed) {
                if (size.x > 0 && size.y > 0) overlayTexture(desktop).loadFromImage(overlay);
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
        if (packed) overlayTexture(desktop).loadFromImage(parts);
    }

    desktop.overlayParts.clear();
    if (!packed) {
        desktop.overlayParts.push_back({sf::Sprite(overlayTexture(desktop)), sf::BlendAlpha});
    } else {
        int packedX = 0;
        for (const ColumnRun& run : runs) {
            sf::Sprite part(overlayTexture(desktop),
                            sf::IntRect(packedX, 0, run.width, static_cast<int>(size.y)));
            part.setPosition(static_cast<float>(run.left), 0.0f);
            desktop.overlayParts.push_back({part, run.opaque ? sf::BlendNone : sf::BlendAlpha});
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
    const BackdropPart backdrop = loadBackdropColumns(desktop, shownColumns);
    facts.of(PictureId::backdrop) = {backdrop.pictureWidth, static_cast<int>(backdrop.height)};
    sf::Sprite part(backdropTexture(desktop), sf::IntRect(0, 0, backdrop.right - backdrop.left,
                                                          static_cast<int>(backdrop.height)));
    part.setPosition(static_cast<float>(backdrop.left), 0.0f);
    desktop.backdropPart = {part, backdrop.opaque ? sf::BlendNone : sf::BlendAlpha};
}

}  // namespace

void openWindow(Desktop& desktop) {
    // The window, paced by the game rather than by the screen.
    desktop.window.create(desktop.windowMode, "Vantrel by morlyte", desktop.windowStyle,
                          sf::ContextSettings(0, 0, 0, 2, 0));
    desktop.window.setVerticalSyncEnabled(false);
    // Every position is in view units, whatever the screen's real size.
    desktop.gameView.reset(sf::FloatRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    desktop.window.setView(desktop.gameView);
    desktop.window.setMouseCursorVisible(false);
}

void loadFont(Desktop& desktop) {
    const std::string path = assetPath(desktop.dataDir, assetFile(AssetRole::font));
    if (isPlainFile(path)) desktop.font.loadFromFile(path);
}

AssetFacts loadAssets(Desktop& desktop) {
    AssetFacts facts;
    loadIcon(desktop);
    loadBackdropAndOverlay(desktop, facts);
    // Both of the craft's pictures, once: a flip shows the other one.
    facts.of(PictureId::craftRight) = loadPicture(desktop, PictureId::craftRight);
    facts.of(PictureId::craftLeft) = loadPicture(desktop, PictureId::craftLeft);
    // The music plays from here on, through the rest of start-up.
    startAudio(desktop);
    facts.of(PictureId::bars) = loadPicture(desktop, PictureId::bars);
    facts.of(PictureId::ground) = loadPicture(desktop, PictureId::ground);
    desktop.textures[static_cast<int>(PictureId::ground)].setSmooth(false);
    facts.of(PictureId::hammer) = loadPicture(desktop, PictureId::hammer);
    forgetKeptPicture(desktop);  // drawn with the textures as they were
    return facts;
}

// Done while the loading screen shows: SFML renders each glyph of a size the
// first time it is asked for, and the software renderer compiles its code
// for each way of drawing on first use; in the frame loop either would make
// a frame late. None of it is seen: the back buffer gets the loading screen
// back afterwards, so the display that ends start-up shows what the screen
// already shows.
void warmUp(Desktop& desktop, const GameState& game) {
    for (const auto& [text, string] : everyTextString(game)) {
        sf::Text probe(string, desktop.font, text->size);
        probe.setStyle(text->bold ? sf::Text::Bold : sf::Text::Regular);
        // The outline's glyphs are rendered apart from the fill's.
        probe.setOutlineThickness(textOutline(*text).thickness);
        probe.getLocalBounds();  // lays the text out, and so asks the font for every glyph
    }
    // Whether the ground's picture is opaque all over (every field shows the
    // same one): only then may it stand in for the backdrop under it.
    const sf::Image ground = desktop.textures[static_cast<int>(PictureId::ground)].copyToImage();
    const std::vector<Column> groundColumns = columnsOf(ground);
    desktop.groundOpaque =
        !groundColumns.empty() && std::all_of(groundColumns.begin(), groundColumns.end(),
                                              [](Column c) { return c == Column::opaque; });
    drawPart(desktop, desktop.backdropPart);
    // Hard: the hammers too.
    Sprite sprites[ObstacleField::mostSprites];
    const int n = game.field->draw(sprites, 2);
    drawFieldSprites(desktop, sprites, n);
    drawSprite(desktop, game.craft);
    drawOverlayParts(desktop);
    for (const auto& [name, text] : namedTexts(game))
        desktop.window.draw(screenText(desktop, *text), sf::RenderStates::Default);
    // The compiling happens as the draws are made; the drawing itself is
    // finished here, not in the first frame's budget.
    glFinish();
    desktop.window.clear(sf::Color(0, 0, 0, 255));
    desktop.window.draw(screenText(desktop, game.loadingText), sf::RenderStates::Default);
    forgetKeptPicture(desktop);
}

sf::Sprite screenSprite(const Desktop& desktop, const Sprite& sprite) {
    return sfSprite(desktop, sprite);
}

void drawBackdropAround(Desktop& desktop, const Sprite* ground) { drawBackdrop(desktop, ground); }

void drawOverlay(Desktop& desktop) { drawOverlayParts(desktop); }

void drawField(Desktop& desktop, const Sprite* sprites, int count) {
    drawFieldSprites(desktop, sprites, count);
}

namespace {

// ---------------------------------------------------------------- pictures kept
// On the menus most pictures are the one before them again, and the main
// menu's alternate between two (the craft's two frames, "PLAY!" shown and
// hidden) ten times a second. The software renderer's cost is the pixels
// it fills, the texts' blended glyphs and outlines most of all, so a
// picture drawn twice in a row is copied into a texture, and whenever it
// comes again it is shown from there as one opaque quad, pixel for pixel
// what drawing it again would give. Two are kept, the one used longest ago
// making way. A run changes every picture, so it never pays for a copy.

template <class T>
void put(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putSprite(std::string& bytes, const Sprite& s) {
    put(bytes, s.picture);
    put(bytes, s.position.x), put(bytes, s.position.y);
    put(bytes, s.origin.x), put(bytes, s.origin.y);
    put(bytes, s.scale.x), put(bytes, s.scale.y);
    put(bytes, s.rotation);
    put(bytes, s.rect.left), put(bytes, s.rect.top), put(bytes, s.rect.width),
        put(bytes, s.rect.height);
}

// Everything the picture is drawn from: the window's size, and each draw
// in order with what it shows; a text as the screen's text stands once
// brought up to date, so every property that reaches its pixels is in.
std::string drawnFrom(Desktop& desktop, const Frame& frame) {
    std::string bytes;
    put(bytes, desktop.window.getSize().x), put(bytes, desktop.window.getSize().y);
    for (const Drawn& drawn : frame.draws) {
        bytes += drawn.name;
        bytes += '\0';
        if (drawn.text) {
            const sf::Text& t = screenText(desktop, *drawn.text);
            const std::basic_string<sf::Uint32> string = t.getString().toUtf32();
            put(bytes, string.size());
            bytes.append(reinterpret_cast<const char*>(string.data()),
                         string.size() * sizeof(sf::Uint32));
            put(bytes, t.getCharacterSize()), put(bytes, t.getStyle());
            put(bytes, t.getFillColor().toInteger()), put(bytes, t.getOutlineColor().toInteger());
            put(bytes, t.getOutlineThickness());
            put(bytes, t.getPosition().x), put(bytes, t.getPosition().y);
            continue;
        }
        put(bytes, drawn.spriteCount);
        for (int i = 0; i < drawn.spriteCount; ++i)
            putSprite(bytes, frame.sprites[drawn.firstSprite + i]);
    }
    return bytes;
}

// Copies the window's back buffer, just drawn from `from`, into the kept
// picture used longest ago.
void keepPicture(Desktop& desktop, std::string from) {
    Desktop::KeptPictures& kept = desktop.kept;
    Desktop::KeptPicture* oldest = &kept.pictures[0];
    for (Desktop::KeptPicture& picture : kept.pictures)
        if (picture.usedAt < oldest->usedAt) oldest = &picture;
    oldest->drawnFrom.clear();
    const sf::Vector2u size = desktop.window.getSize();
    if (oldest->pixels.getSize() != size && !oldest->pixels.create(size.x, size.y)) return;
    oldest->pixels.update(desktop.window);
    oldest->drawnFrom = std::move(from);
    oldest->usedAt = ++kept.now;
}

void showKeptPicture(Desktop& desktop, Desktop::KeptPicture& picture) {
    picture.usedAt = ++desktop.kept.now;
    const sf::Vector2u size = desktop.window.getSize();
    desktop.window.setView(sf::View(
        sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    desktop.window.draw(sf::Sprite(picture.pixels), sf::RenderStates(sf::BlendNone));
    desktop.window.setView(desktop.gameView);
}

void drawWhole(Desktop& desktop, const Frame& frame) {
    if (frame.clear) desktop.window.clear(sf::Color(0, 0, 0, 255));
    // The backdrop leaves out what the field's ground covers, so it needs
    // the ground of this same picture.
    const Sprite* ground = nullptr;
    for (const Drawn& drawn : frame.draws)
        if (std::strcmp(drawn.name, "field") == 0) ground = &frame.sprites[drawn.firstSprite];
    for (const Drawn& drawn : frame.draws) {
        if (drawn.text) {
            // A text of no opacity, outline and all, leaves every pixel as it
            // was ("PLAY!" on the main menu), yet its glyphs would be blended
            // all the same.
            const sf::Text& text = screenText(desktop, *drawn.text);
            const bool seen = text.getFillColor().a != 0 ||
                              (text.getOutlineThickness() != 0 && text.getOutlineColor().a != 0);
            if (seen) desktop.window.draw(text, sf::RenderStates::Default);
            continue;
        }
        const Sprite& first = frame.sprites[drawn.firstSprite];
        if (std::strcmp(drawn.name, "backdropSprite") == 0)
            drawBackdrop(desktop, ground);
        else if (std::strcmp(drawn.name, "overlaySprite") == 0)
            drawOverlayParts(desktop);
        else if (std::strcmp(drawn.name, "field") == 0)
            drawFieldSprites(desktop, &first, drawn.spriteCount);
        else
            drawSprite(desktop, first);
    }
}

}  // namespace

void forgetKeptPicture(Desktop& desktop) {
    desktop.kept.lastDrawn.clear();
    for (Desktop::KeptPicture& picture : desktop.kept.pictures) picture.drawnFrom.clear();
}

void drawFrame(Desktop& desktop, const Frame& frame) {
    Desktop::KeptPictures& kept = desktop.kept;
    // A picture drawn over what the screen holds is not its draws' alone.
    if (!frame.clear) {
        forgetKeptPicture(desktop);
        drawWhole(desktop, frame);
        return;
    }
    std::string from = drawnFrom(desktop, frame);
    for (Desktop::KeptPicture& picture : kept.pictures)
        if (!picture.drawnFrom.empty() && picture.drawnFrom == from) {
            showKeptPicture(desktop, picture);
            kept.lastDrawn = std::move(from);
            return;
        }
    drawWhole(desktop, frame);
    if (from == kept.lastDrawn)
        keepPicture(desktop, std::move(from));
    else
        kept.lastDrawn = std::move(from);
}
