// The engine's own access to the TrueType fonts that FontCache keeps open; SDL_ttf's type stays
// inside the engine's sources.
#pragma once

#include <SDL_ttf.h>

#include <string>

namespace engine {

// The font for the file found under `name` at that pixel size and outline, opened once and kept
// until FontCache::clear(); null with one "FONT" error line naming the file and the reason
// (missing, refused, not a font, bad size).
TTF_Font* openTrueTypeFont(const std::string& name, int pixelSize, int outlinePixels);

}  // namespace engine
