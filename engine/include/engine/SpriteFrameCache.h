// The shared sprite frames by name, filled from sheet descriptions.
#pragma once

#include <engine/SpriteFrame.h>
#include <engine/Value.h>

#include <map>
#include <string>
#include <vector>

namespace engine {

// Frames of all sheets share one name space: a later sheet's frame of the same name replaces
// the earlier one, and removing a sheet removes only the frames it still owns.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads a sheet description (XML property list, format 0 to 3) found under `plistName`; its
    // texture is the one named in metadata (realTextureFileName, then textureFileName), resolved
    // beside the sheet, else the sheet's name with ".png". False, with one "SHEET" error line, when
    // the sheet or its texture cannot be loaded; a bad frame is skipped with its own error line.
    // Loading a sheet that is already loaded does nothing and returns true.
    bool addSpriteFramesWithFile(const std::string& plistName);
    // The same with the texture named by the caller (found through FileUtils).
    bool addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName);
    bool addSpriteFramesWithFile(const std::string& plistName, Texture2D* texture);
    // The same as addSpriteFramesWithFile(plistName), but the texture's pixels are read when it is
    // first drawn (TextureCache::addImageAtPathUnread): for a sheet that may never be drawn.
    bool addSpriteFramesReadingPixelsOnFirstDraw(const std::string& plistName);
    // Starts decoding the texture of the sheet found under `plistName` on a worker thread (see
    // TextureCache::preloadImage), so that the load of the sheet only finishes it. Does nothing
    // for a sheet loaded already, or one whose faults the load will then report.
    void preloadTextureOfFile(const std::string& plistName);
    // Adds the frames of a parsed sheet dictionary over `texture`, owned by `sheetKey` (used in
    // messages and for removal). False when the dictionary has no frames or an unknown format.
    bool addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture, const std::string& sheetKey);
    // Adds (or replaces) one frame under a name, owned by no sheet.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame of that name, or null (quietly: callers decide whether a miss is an error).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plistName) const;
    // Every frame name, sorted; or those owned by one sheet.
    std::vector<std::string> getSpriteFrameNames() const;
    std::vector<std::string> getSpriteFrameNamesOfFile(const std::string& plistName) const;

    // Removing frames or sheets that are not cached does nothing.
    void removeSpriteFramesFromFile(const std::string& plistName);
    void removeSpriteFrameByName(const std::string& name);
    // Drops frames nobody but the cache holds.
    void removeUnusedSpriteFrames();
    // Unloads the pixels of every sheet texture that nothing outside the caches holds (no frame
    // of it in use, the texture not held elsewhere): the sheets stay loaded, and a texture whose
    // frames are used again reads its pixels back (Texture2D::unloadPixels). Returns the number
    // of textures unloaded.
    int unloadUnusedSheetPixels();
    void removeSpriteFrames();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::string sheetKeyFor(const std::string& plistName) const;
    bool addSheetAtPath(const std::string& plistName, Texture2D* texture, const std::string* textureName,
                        bool pixelsOnFirstDraw = false);
    // The full path of a sheet's texture (named by the caller, else by its metadata, else the
    // sheet's name with ".png"), or empty, with one "SHEET" error line unless `quiet`.
    static std::string texturePathOfSheet(const std::string& plistName, const std::string& sheetPath,
                                          const ValueMap& sheet, const std::string* textureName, bool quiet);

    struct Entry {
        SpriteFrame* frame = nullptr;  // retained
        std::string sheetKey;          // empty for frames added one by one
    };
    std::map<std::string, Entry> frames_;
    std::map<std::string, bool> loadedSheets_;
};

}  // namespace engine
