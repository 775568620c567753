// Pictures: every clear and draw of the game, the loads of the backdrop, the
// overlay, the icon and the craft's picture, and the drawing done only for
// speed (the backdrop and overlay by parts, the warm-up while loading).
//
// Every draw goes through here with default render states (or the parts'
// own blending), and is written down by name in the game's picture log, so
// a trace can say what each displayed picture was made of.
#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <string>
#include <vector>

struct Game;

// Clears to opaque black; what was drawn before a clear is not part of the picture.
void clearWindow(Game& game);
void drawItem(Game& game, const sf::Drawable& item, const char* name);
// The backdrop and the overlay as every picture draws them, by their parts,
// logged under the whole sprite's name.
void drawBackdrop(Game& game);
void drawOverlay(Game& game);
void drawField(Game& game);

// Start-up: the window's icon, when the picture is the size a window icon is.
void loadIcon(Game& game, const std::string& path);
// Start-up: the backdrop and the overlay, and the parts they are drawn by.
void loadBackdropAndOverlay(Game& game);
// Start-up and every flip: the craft's picture. A picture that fails to load
// leaves the texture as it was.
void loadCraftPicture(Game& game, const std::string& path);

// While the loading screen shows: everything drawn once, unlogged, into the
// back buffer, which then gets the loading screen back.
void warmUpDrawing(Game& game, const std::vector<const sf::Drawable*>& texts);
