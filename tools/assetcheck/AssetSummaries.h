// Loading one asset file with the engine's own loaders and describing what they made of it.
#pragma once

#include "JsonWriter.h"

#include <string>

namespace assetcheck {

enum class AssetKind { Map, PropertyList, BitmapFont, TrueTypeFont, Texture, Sound, Unknown };

// The kind a file is checked as, from its extension (".pvr.ccz" counts as one extension).
AssetKind kindForFile(const std::string& path);

// A file to check: its name under the asset root (what the engine's loaders are given), its
// full path, and the root (paths in the summary are shown relative to it).
struct Asset {
    std::string name;
    std::string fullPath;
    std::string root;
    AssetKind kind = AssetKind::Unknown;
};

// Loads the asset and writes its summary as one JSON object. False when the engine refused the
// file; *reason then says why if no engine error line did (the caller collects those).
bool summarizeAsset(const Asset& asset, JsonWriter& json, std::string* reason);

}  // namespace assetcheck
