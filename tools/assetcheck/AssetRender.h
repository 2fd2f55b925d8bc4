// Drawing a map's tile layers, or a sheet's texture with its frames, off-screen into a PNG.
#pragma once

#include "AssetSummaries.h"

#include <string>

namespace assetcheck {

// One texture pixel per map pixel; object groups are not drawn. Map pictures have the map's
// pixel size, sheet pictures the texture's, with each frame outlined. False (with *reason when
// no engine error line says why) when the file cannot be loaded or the picture not written.
bool renderAsset(const Asset& asset, const std::string& pngPath, std::string* reason);

}  // namespace assetcheck
