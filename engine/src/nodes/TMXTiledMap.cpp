// The map node and its object groups: loading a TMX file into a node tree of tile layers.
#include <engine/TMXTiledMap.h>

#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>

namespace engine {

// The search goes in list order and the first object with a matching name wins, so a later
// duplicate can't be reached by name. The result is a copy, and an empty map means that nothing
// matched.
ValueMap TMXObjectGroup::getObject(const std::string& name) const {
    for (const ValueMap& object : info_->objects) {
        if (valueForKey(object, "name").asString() == name) return object;
    }
    return ValueMap();
}

Value TMXObjectGroup::getProperty(const std::string& name) const { return valueForKey(info_->properties, name); }

// The stored offset is in pixels with y pointing down, while nodes use points with y pointing up,
// hence the division and the minus sign. An offset of (32, 16) at a content scale factor of 2
// gives (16, -8).
Vec2 TMXObjectGroup::getPositionOffset() const {
    const float csf = map_->contentScaleFactor;
    return Vec2(info_->offset.x / csf, -info_->offset.y / csf);
}

TMXTiledMap::TMXTiledMap() = default;

// The groups come from a plain new in initWithInfo, and this gives back that reference. The layers
// were added as children there and get no release of their own here.
TMXTiledMap::~TMXTiledMap() {
    for (TMXObjectGroup* group : objectGroups_) group->release();
}

// On success the map is autoreleased, so a caller that wants to keep it must retain it or add it
// to a parent. A map that failed to load never reached the pool and is deleted directly.
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new TMXTiledMap();
    if (map->initWithFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& mapFullPath) {
    auto* map = new TMXTiledMap();
    if (map->initWithXML(xml, mapFullPath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithFile(const std::string& tmxFile) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(tmxFile, true);
    if (fullPath.empty()) {
        ENGINE_LOG_ERROR("TMX", "%s: file not found", tmxFile.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!FileUtils::readFileAtPath(fullPath, bytes, &error, FileUtils::MAX_DOCUMENT_BYTES)) {
        ENGINE_LOG_ERROR("TMX", "%s: cannot be read: %s", tmxFile.c_str(), error.c_str());
        return false;
    }
    std::unique_ptr<TMXMapInfo> info =
        parseTMX(bytes, fullPath, Director::getInstance()->getContentScaleFactor(), &error);
    if (!info) {
        ENGINE_LOG_ERROR("TMX", "%s: %s", tmxFile.c_str(), error.c_str());
        return false;
    }
    return initWithInfo(std::move(info));
}

// Nothing is read from disk here: mapFullPath goes to the parser in the place of the resolved path
// that initWithFile passes, and it names the map in the error line.
bool TMXTiledMap::initWithXML(const std::string& xml, const std::string& mapFullPath) {
    std::string error;
    std::unique_ptr<TMXMapInfo> info = parseTMX(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), mapFullPath,
                                                Director::getInstance()->getContentScaleFactor(), &error);
    if (!info) {
        ENGINE_LOG_ERROR("TMX", "%s: %s", mapFullPath.c_str(), error.c_str());
        return false;
    }
    return initWithInfo(std::move(info));
}

// Both ways of loading end here. The parsed map is shared: this node, its layers and its object
// groups all work from the same info and pick their own entry by index.
bool TMXTiledMap::initWithInfo(std::shared_ptr<TMXMapInfo> info) {
    if (!Node::init()) return false;
    info_ = info;
    const float csf = info->contentScaleFactor;
    setAnchorPoint(Vec2(0, 0));
    // Tiles times pixels per tile, brought to points: 20 x 15 tiles of 32 x 32 pixels at a scale
    // factor of 2 make a node of 320 x 240.
    setContentSize(
        Size(info->mapSize.width * info->tileSize.width / csf, info->mapSize.height * info->tileSize.height / csf));
    for (size_t i = 0; i < info->layers.size(); ++i) {
        TMXLayer* layer = TMXLayer::create(info_, i);
        if (!layer) {
            // The layer logged which texture failed; the map is unusable without it.
            removeAllChildren();
            // The list must not keep pointers to the layers just removed. No object group exists
            // yet at this point, so there is none to release.
            layers_.clear();
            info_.reset();
            return false;
        }
        // The layer's place in the file is its z order, so later layers draw over earlier ones.
        addChild(layer, static_cast<int>(i), info->layers[i].name);
        layers_.push_back(layer);
    }
    for (size_t i = 0; i < info->objectGroups.size(); ++i) objectGroups_.push_back(new TMXObjectGroup(info_, i));
    return true;
}

// Counted in tiles, where getTileSize is in pixels before the scale factor. Both are zero when no
// map was loaded.
Size TMXTiledMap::getMapSize() const { return info_ ? info_->mapSize : Size(); }

Size TMXTiledMap::getTileSize() const { return info_ ? info_->tileSize : Size(); }

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (TMXLayer* layer : layers_) {
        if (layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    for (TMXObjectGroup* group : objectGroups_) {
        if (group->getGroupName() == name) return group;
    }
    return nullptr;
}

// The result is a reference, so the empty case needs an object that outlives the call.
const ValueMap& TMXTiledMap::getProperties() const {
    static const ValueMap empty;
    return info_ ? info_->properties : empty;
}

Value TMXTiledMap::getProperty(const std::string& name) const { return valueForKey(getProperties(), name); }

}  // namespace engine
