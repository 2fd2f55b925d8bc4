// The TMX parser: reads a map document (and its external tilesets) into TMXMapInfo, checking
// every size before it allocates. It never draws and never loads textures.
#include <engine/FileUtils.h>
#include <engine/NumberText.h>
#include <engine/PlistReader.h>
#include <engine/TMXTiledMap.h>

#include "base/Inflate.h"
#include "base/ZstdDecompress.h"
#include "nodes/TMXDataDecoder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

namespace engine {

namespace {

// A tileset's spacing and margin are held to the same limit, so the sums and divisions that derive
// columns and rows work on small numbers.
constexpr int MAX_TILE_SIDE = 4096;     // pixels; larger tiles are certainly a broken file
// The map itself is depth 0, so 64 groups inside one another pass and the 65th fails. The limit
// bounds the recursion of both walks over the layer tree, checkTotalLayerSize and
// parseLayerChildren.
constexpr int MAX_GROUP_DEPTH = 64;     // nested <group> layers
// Depth 0 is the owner's own property list and each class property adds one. The limit keeps a
// deeply nested file from exhausting the stack.
constexpr int MAX_PROPERTY_DEPTH = 16;  // nested class properties
// Objects and polygon points of the whole map: each becomes a dictionary of values, hundreds
// of bytes apiece, so these bound a map's memory where the file size alone does not.
constexpr size_t MAX_MAP_OBJECTS = 4096;
constexpr size_t MAX_MAP_POINTS = 65536;
constexpr size_t MAX_TILESETS = 4096;  // layers index tilesets in 16 bits

// Holds the one-line reason of a failed parse; every step returns false up to parse().
struct Failure {
    std::string* error;
    // Formats the reason and returns false on every path, so a step can end with "return
    // f_.fail(...)". A null error pointer drops the text but still fails. The text is cut to fit
    // the buffer, so long names or paths cannot overrun it. The format attribute counts the hidden
    // object argument, which is why the format string is number 2.
    bool fail(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        if (error) {
            char text[512];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof text, format, args);
            va_end(args);
            *error = text;
        }
        return false;
    }
};

// A whole number of up to 15 digits, what map editors write for most ids, positions and sizes,
// read straight from the C string; exact in a double, so the same value the general readers
// give. False for anything else, which the general readers then take.
bool readWholeNumber(const char* text, int64_t& out) {
    const bool negative = *text == '-';
    const char* const digits = negative ? text + 1 : text;
    const char* p = digits;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 15) value = value * 10 + (*p++ - '0');
    if (p == digits || *p != '\0') return false;
    out = negative ? -value : value;
    return true;
}

bool readWholeNumber(const char* text, double& out) {
    int64_t value = 0;
    if (!readWholeNumber(text, value)) return false;
    // "-0" is a negative zero, as the general reader gives it.
    out = *text == '-' ? -static_cast<double>(-value) : static_cast<double>(value);
    return true;
}

// Attribute readers. A missing attribute gives the default; a present one must be a number in
// range, or the read fails.
bool readInt(const pugi::xml_attribute& attribute, int64_t fallback, int64_t minimum, int64_t maximum, int64_t& out) {
    if (!attribute) {
        out = fallback;
        return true;
    }
    int64_t value = 0;
    if (readWholeNumber(attribute.value(), value)) {
        if (value < minimum || value > maximum) return false;
        out = value;
        return true;
    }
    const std::string_view text = attribute.value();
    const NumberScan scan = scanInteger(text, value);
    if (!scan.found() || scan.length != text.size() || scan.outOfRange) return false;
    if (value < minimum || value > maximum) return false;
    out = value;
    return true;
}

bool readInt(const pugi::xml_node& node, const char* name, int64_t fallback, int64_t minimum, int64_t maximum,
             int64_t& out) {
    return readInt(node.attribute(name), fallback, minimum, maximum, out);
}

bool readFloat(const pugi::xml_attribute& attribute, double fallback, double& out) {
    if (!attribute) {
        out = fallback;
        return true;
    }
    if (readWholeNumber(attribute.value(), out)) return true;
    const std::string_view text = attribute.value();
    double value = 0.0;
    const NumberScan scan = scanReal(text, value);
    if (!scan.found() || scan.length != text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool readFloat(const pugi::xml_node& node, const char* name, double fallback, double& out) {
    return readFloat(node.attribute(name), fallback, out);
}

// Offsets, object geometry and points in pixels: far beyond any map (4096 tiles of 4096 pixels)
// yet small enough that their sums stay finite once stored as floats.
constexpr double MAX_COORDINATE = 1.0e9;

// A missing attribute reads as 0 and the limit itself is allowed. When the number is too large
// `out` has already been written, so callers must go by the return value.
bool readCoordinate(const pugi::xml_attribute& attribute, double& out) {
    return readFloat(attribute, 0, out) && std::fabs(out) <= MAX_COORDINATE;
}

bool readCoordinate(const pugi::xml_node& node, const char* name, double& out) {
    return readCoordinate(node.attribute(name), out);
}

// True if the C string `text` is the literal. The comparison runs over the literal's own length
// (its terminator included), which is known here, so it is made inline and needs no strlen; it
// stops at the first difference, so it never reads past the end of `text`.
template <size_t N>
bool isName(const char* text, const char (&literal)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (text[i] != literal[i]) return false;
    }
    return true;
}

// An object's attributes and children by name, found in one pass over each (the first of a
// name, as pugixml's lookups by name give).
struct ObjectParts {
    pugi::xml_attribute id, name, type, klass, x, y, width, height, rotation, gid, visible;
    pugi::xml_node ellipse, point, polygon, polyline, text, properties;

    explicit ObjectParts(const pugi::xml_node& node) {
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            pugi::xml_attribute* slot = attributeSlot(attribute.name());
            if (slot && !*slot) *slot = attribute;
        }
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            pugi::xml_node* slot = childSlot(child.name());
            if (slot && !*slot) *slot = child;
        }
    }

    // The object's name, or "#" and its id when it has none, for error lines.
    std::string label() const {
        const char* text = name.as_string();
        return *text ? std::string(text) : std::string("#") + id.as_string();
    }

private:
    pugi::xml_attribute* attributeSlot(const char* key) {
        switch (key[0]) {
            case 'c':
                return isName(key, "class") ? &klass : nullptr;
            case 'g':
                return isName(key, "gid") ? &gid : nullptr;
            case 'h':
                return isName(key, "height") ? &height : nullptr;
            case 'i':
                return isName(key, "id") ? &id : nullptr;
            case 'n':
                return isName(key, "name") ? &name : nullptr;
            case 'r':
                return isName(key, "rotation") ? &rotation : nullptr;
            case 't':
                return isName(key, "type") ? &type : nullptr;
            case 'v':
                return isName(key, "visible") ? &visible : nullptr;
            case 'w':
                return isName(key, "width") ? &width : nullptr;
            case 'x':
                return isName(key, "x") ? &x : nullptr;
            case 'y':
                return isName(key, "y") ? &y : nullptr;
            default:
                return nullptr;
        }
    }
    pugi::xml_node* childSlot(const char* key) {
        if (isName(key, "ellipse")) return &ellipse;
        if (isName(key, "point")) return &point;
        if (isName(key, "polygon")) return &polygon;
        if (isName(key, "polyline")) return &polyline;
        if (isName(key, "text")) return &text;
        if (isName(key, "properties")) return &properties;
        return nullptr;
    }
};

// The size a PNG's header states (its IHDR chunk), within the limits of a stated image size.
bool readPngSize(const std::string& path, int64_t& width, int64_t& height) {
    std::vector<uint8_t> bytes;
    // The size fields end at byte 24, so a shorter file is refused before anything is indexed.
    // Width starts at byte 16 and height at byte 20.
    if (!FileUtils::readFileAtPath(path, bytes) || bytes.size() < 24) return false;
    static const uint8_t SIGNATURE[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    if (std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    // Joins four bytes with the highest first: 0, 0, 1, 0 give 256. Widening to 64 bits before the
    // shift keeps a first byte of 128 or more from turning the result negative.
    auto bigEndian = [&](size_t at) {
        return int64_t{bytes[at]} << 24 | int64_t{bytes[at + 1]} << 16 | int64_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    width = bigEndian(16);
    height = bigEndian(20);
    return width >= 1 && height >= 1 && width <= (1 << 16) && height <= (1 << 16);
}

// Everything but these two exact spellings counts as false, "TRUE" and "yes" included, so a bool
// property cannot fail the parse.
bool parseBoolText(const char* text) { return std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0; }

class Parser {
public:
    Parser(const std::string& mapPath, float csf, std::string* error) : mapPath_(mapPath), csf_(csf), f_{error} {}

    // Parses in place: the bytes are pugixml's working buffer and are changed.
    std::unique_ptr<TMXMapInfo> parse(uint8_t* data, size_t size);

private:
    bool parseMapAttributes(const pugi::xml_node& map);
    bool parseProperties(const pugi::xml_node& owner, ValueMap& out, int depth = 0);
    bool collectProperties(const pugi::xml_node& first, std::vector<ValueMap::value_type>& out, int depth);
    bool parseTileset(const pugi::xml_node& node);
    bool parseTilesetBody(const pugi::xml_node& node, const std::string& basePath, TMXTilesetInfo& tileset);
    bool parseLayerChildren(const pugi::xml_node& parent, Vec2 offset, bool visible, float opacity, int depth);
    bool parseTileLayer(const pugi::xml_node& node, Vec2 offset, bool visible, float opacity);
    bool decodeLayerData(const pugi::xml_node& data, TMXLayerInfo& layer);
    bool parseObjectGroup(const pugi::xml_node& node, Vec2 offset, bool visible, float opacity);
    bool parseObject(const pugi::xml_node& node, const TMXObjectGroupInfo& group, ValueMap& out);
    bool parsePoints(const char* text, const ObjectParts& parts, ValueVector& out);
    bool checkLayerTiles(const TMXLayerInfo& layer);
    bool checkTotalLayerSize(const pugi::xml_node& parent, uint64_t& bytes, int depth);

    std::string mapPath_;
    // Pixels per point. Object geometry and polygon points are divided by it; tile sizes and the
    // offsets of layers and groups stay in pixels.
    float csf_;
    Failure f_;
    std::unique_ptr<TMXMapInfo> info_;
    // Both counters run over the whole map, not per group or object, so splitting the content into
    // many groups does not get past the limits.
    size_t objectCount_ = 0;
    size_t pointCount_ = 0;
};

std::unique_ptr<TMXMapInfo> Parser::parse(uint8_t* data, size_t size) {
    // Written as a negated comparison so that NaN fails too. Later steps divide by this factor
    // without checking it again.
    if (!(csf_ > 0.0f) || !std::isfinite(csf_)) {
        f_.fail("content scale factor %g is not positive", static_cast<double>(csf_));
        return nullptr;
    }
    if (!data || size == 0) {
        f_.fail("the file is empty");
        return nullptr;
    }
    pugi::xml_document document;
    // From here on the document's strings point into `data`, which must outlive it. Whatever goes
    // into info_ is copied into strings of its own, so the result does not depend on the buffer.
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        f_.fail("broken XML at byte %lld: %s", static_cast<long long>(result.offset), result.description());
        return nullptr;
    }
    const pugi::xml_node map = document.child("map");
    if (!map) {
        f_.fail("no <map> element");
        return nullptr;
    }
    // Until the last step succeeds the map stays in this member. A failure returns null and the
    // half-filled map dies with the parser, so a caller does not see a partial result.
    info_ = std::make_unique<TMXMapInfo>();
    info_->path = mapPath_;
    info_->contentScaleFactor = csf_;
    if (!parseMapAttributes(map)) return nullptr;
    if (!parseProperties(map, info_->properties)) return nullptr;
    // The limit is tested before each tileset is read, so exactly MAX_TILESETS are accepted and
    // the next one fails without its file being opened.
    for (pugi::xml_node child : map.children("tileset")) {
        if (info_->tilesets.size() >= MAX_TILESETS) {
            f_.fail("more than %zu tilesets", MAX_TILESETS);
            return nullptr;
        }
        if (!parseTileset(child)) return nullptr;
    }
    // tilesetForGid does a binary search and needs this order. Sorting also brings equal first
    // GIDs side by side, so comparing neighbours finds every clash; the stable sort names the two
    // in file order.
    std::stable_sort(info_->tilesets.begin(), info_->tilesets.end(),
                     [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
    for (size_t i = 1; i < info_->tilesets.size(); ++i) {
        if (info_->tilesets[i].firstGid == info_->tilesets[i - 1].firstGid) {
            f_.fail("tilesets '%s' and '%s' share the first GID %u", info_->tilesets[i - 1].name.c_str(),
                    info_->tilesets[i].name.c_str(), info_->tilesets[i].firstGid);
            return nullptr;
        }
    }
    uint64_t layerBytes = 0;
    // Must run before parseLayerChildren, which allocates the tiles: here the stated sizes of all
    // layers are added up while nothing has been decoded yet.
    if (!checkTotalLayerSize(map, layerBytes, 0)) return nullptr;
    if (!parseLayerChildren(map, Vec2(), true, 1.0f, 0)) return nullptr;
    for (const TMXLayerInfo& layer : info_->layers) {
        if (!checkLayerTiles(layer)) return nullptr;
    }
    // The explicit move is needed because info_ is a member; a plain return would try to copy the
    // unique_ptr and not compile.
    return std::move(info_);
}

bool Parser::parseMapAttributes(const pugi::xml_node& map) {
    const std::string orientation = map.attribute("orientation").as_string("orthogonal");
    if (orientation != "orthogonal") return f_.fail("orientation '%s' is not supported", orientation.c_str());
    info_->orientation = orientation;
    int64_t infinite = 0;
    // Anything other than 0 or 1 is reported as a malformed attribute, while a valid 1 gets its
    // own message that such maps are unsupported.
    if (!readInt(map, "infinite", 0, 0, 1, infinite)) return f_.fail("attribute 'infinite' is not 0 or 1");
    if (infinite != 0) return f_.fail("infinite maps are not supported");
    int64_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    // The fallback -1 sends a missing size into the "not positive" check below, so an absent
    // attribute and a negative one are refused alike. The wide range lets the later checks name
    // the actual number instead of calling it no number.
    if (!readInt(map, "width", -1, INT32_MIN, INT32_MAX, width) ||
        !readInt(map, "height", -1, INT32_MIN, INT32_MAX, height))
        return f_.fail("map width or height is not a number");
    if (width < 1 || height < 1)
        return f_.fail("map size %lld x %lld is not positive", (long long)width, (long long)height);
    if (width > TMX_MAX_MAP_SIDE || height > TMX_MAX_MAP_SIDE)
        return f_.fail("map size %lld x %lld tiles is over the limit of %d x %d", (long long)width, (long long)height,
                       TMX_MAX_MAP_SIDE, TMX_MAX_MAP_SIDE);
    if (!readInt(map, "tilewidth", -1, INT32_MIN, INT32_MAX, tileWidth) ||
        !readInt(map, "tileheight", -1, INT32_MIN, INT32_MAX, tileHeight))
        return f_.fail("map tile width or height is not a number");
    if (tileWidth < 1 || tileHeight < 1)
        return f_.fail("map tile size %lld x %lld is not positive", (long long)tileWidth, (long long)tileHeight);
    if (tileWidth > MAX_TILE_SIDE || tileHeight > MAX_TILE_SIDE)
        return f_.fail("map tile size %lld x %lld is over the limit of %d", (long long)tileWidth, (long long)tileHeight,
                       MAX_TILE_SIDE);
    // These sizes are used again later: as the default size of layers that state none, and to turn
    // object positions from y down to y up.
    info_->mapSize = Size(static_cast<float>(width), static_cast<float>(height));
    info_->tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    return true;
}

// Typed custom properties: int and object ids become integers, float a real, bool a boolean,
// class a nested map; string, color and file stay text. Multi-line strings sit in the text.
// Of two properties of one name the later one is kept.
bool Parser::parseProperties(const pugi::xml_node& owner, ValueMap& out, int depth) {
    // Gathered first and sorted once, so a long list out of order costs no more than a sorted one.
    std::vector<ValueMap::value_type> entries;
    if (!collectProperties(owner.child("properties"), entries, depth)) return false;
    out = ValueMap::fromEntries(std::move(entries));
    return true;
}

// `first` is the owner's first <properties> element (null when it has none); any later ones
// follow it.
bool Parser::collectProperties(const pugi::xml_node& first, std::vector<ValueMap::value_type>& out, int depth) {
    if (depth > MAX_PROPERTY_DEPTH) return f_.fail("custom properties are nested too deeply");
    for (pugi::xml_node properties = first; properties; properties = properties.next_sibling("properties")) {
        for (pugi::xml_node property = properties.first_child(); property; property = property.next_sibling()) {
            if (!isName(property.name(), "property")) continue;
            // The first attribute of each name, in one pass.
            pugi::xml_attribute nameAttribute, typeAttribute, valueAttribute;
            for (pugi::xml_attribute attribute = property.first_attribute(); attribute;
                 attribute = attribute.next_attribute()) {
                const char* key = attribute.name();
                pugi::xml_attribute* slot = isName(key, "name")    ? &nameAttribute
                                            : isName(key, "type")  ? &typeAttribute
                                            : isName(key, "value") ? &valueAttribute
                                                                   : nullptr;
                if (slot && !*slot) *slot = attribute;
            }
            const char* name = nameAttribute.as_string();
            const char* type = typeAttribute.as_string("string");
            const char* text = valueAttribute ? valueAttribute.value() : property.text().get();
            Value value;
            if (isName(type, "int") || isName(type, "object")) {
                int64_t number = 0;
                if (!readInt(valueAttribute, 0, INT64_MIN, INT64_MAX, number))
                    return f_.fail("property '%s' is not an integer: '%s'", name, text);
                if (number >= INT32_MIN && number <= INT32_MAX)
                    value = Value(static_cast<int>(number));
                else
                    value = Value(number);
            } else if (isName(type, "float")) {
                double number = 0.0;
                if (!readFloat(valueAttribute, 0.0, number))
                    return f_.fail("property '%s' is not a number: '%s'", name, text);
                value = Value(number);
            } else if (isName(type, "bool")) {
                value = Value(parseBoolText(text));
            } else if (isName(type, "class")) {
                ValueMap members;
                if (!parseProperties(property, members, depth + 1)) return false;
                value = Value(std::move(members));
            } else {
                value = Value(std::string(text));
            }
            out.emplace_back(name, std::move(value));
        }
    }
    return true;
}

bool Parser::parseTileset(const pugi::xml_node& node) {
    TMXTilesetInfo tileset;
    int64_t firstGid = 0;
    // The first GID is taken from the map's own element even when the tileset is external. It
    // starts at 1 because GID 0 marks an empty cell, and a missing attribute counts as 1.
    if (!readInt(node, "firstgid", 1, 1, TMX_GID_MASK, firstGid))
        return f_.fail("tileset first GID '%s' is not between 1 and %u", node.attribute("firstgid").value(),
                       TMX_GID_MASK);
    tileset.firstGid = static_cast<uint32_t>(firstGid);
    const pugi::xml_attribute source = node.attribute("source");
    if (!source) {
        // An embedded tileset resolves its image against the map's path, an external one below
        // against the path of its own file. Mixing the two up would look for pictures in the wrong
        // folder.
        if (!parseTilesetBody(node, mapPath_, tileset)) return false;
        info_->tilesets.push_back(std::move(tileset));
        return true;
    }
    const std::string tsxPath = FileUtils::getInstance()->resolveRelative(mapPath_, source.value());
    if (tsxPath.empty()) return f_.fail("tileset '%s' lies outside the asset roots", source.value());
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!FileUtils::readFileAtPath(tsxPath, bytes, &readError, FileUtils::MAX_DOCUMENT_BYTES))
        return f_.fail("tileset '%s' cannot be read: %s", source.value(), readError.c_str());
    // The document points into `bytes`, which is declared earlier and so destroyed later. Keep
    // that order.
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        return f_.fail("tileset '%s': broken XML at byte %lld: %s", source.value(),
                       static_cast<long long>(result.offset), result.description());
    const pugi::xml_node root = document.child("tileset");
    if (!root) return f_.fail("tileset '%s' has no <tileset> element", source.value());
    // Refusing a second reference keeps loading to one level, so files that name each other cannot
    // send the parser round in a loop.
    if (root.attribute("source")) return f_.fail("tileset '%s' refers to another tileset file", source.value());
    tileset.sourcePath = tsxPath;
    if (!parseTilesetBody(root, tsxPath, tileset)) return false;
    info_->tilesets.push_back(std::move(tileset));
    return true;
}

bool Parser::parseTilesetBody(const pugi::xml_node& node, const std::string& basePath, TMXTilesetInfo& tileset) {
    tileset.name = node.attribute("name").as_string();
    const char* label = tileset.name.c_str();
    int64_t tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, columns = -1, tileCount = -1;
    if (!readInt(node, "tilewidth", 0, INT32_MIN, INT32_MAX, tileWidth) ||
        !readInt(node, "tileheight", 0, INT32_MIN, INT32_MAX, tileHeight))
        return f_.fail("tileset '%s' tile size is not a number", label);
    if (tileWidth < 1 || tileHeight < 1)
        return f_.fail("tileset '%s' has tile size %lld x %lld; it must be positive", label, (long long)tileWidth,
                       (long long)tileHeight);
    if (tileWidth > MAX_TILE_SIDE || tileHeight > MAX_TILE_SIDE)
        return f_.fail("tileset '%s' tile size %lld x %lld is over the limit of %d", label, (long long)tileWidth,
                       (long long)tileHeight, MAX_TILE_SIDE);
    if (!readInt(node, "spacing", 0, 0, MAX_TILE_SIDE, spacing) ||
        !readInt(node, "margin", 0, 0, MAX_TILE_SIDE, margin))
        return f_.fail("tileset '%s' spacing or margin is not a number from 0 to %d", label, MAX_TILE_SIDE);
    if (!readInt(node, "columns", -1, INT32_MIN, INT32_MAX, columns) ||
        !readInt(node, "tilecount", -1, INT32_MIN, INT32_MAX, tileCount))
        return f_.fail("tileset '%s' columns or tile count is not a number", label);
    if (tileCount < -1 || tileCount > static_cast<int64_t>(TMX_GID_MASK))
        return f_.fail("tileset '%s' tile count %lld is out of range", label, (long long)tileCount);
    if (columns < -1) return f_.fail("tileset '%s' has %lld columns", label, (long long)columns);
    tileset.tileWidth = static_cast<int>(tileWidth);
    tileset.tileHeight = static_cast<int>(tileHeight);
    tileset.spacing = static_cast<int>(spacing);
    tileset.margin = static_cast<int>(margin);

    if (const pugi::xml_node offset = node.child("tileoffset")) {
        double x = 0, y = 0;
        if (!readFloat(offset, "x", 0, x) || !readFloat(offset, "y", 0, y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return f_.fail("tileset '%s' tile offset is not a number", label);
        tileset.tileOffset = Vec2(static_cast<float>(x), static_cast<float>(y));
    }
    if (!parseProperties(node, tileset.properties)) return false;

    const pugi::xml_node image = node.child("image");
    if (image) {
        const pugi::xml_attribute source = image.attribute("source");
        if (!source || !*source.value())
            return f_.fail("tileset '%s' image has no source (embedded images are not supported)", label);
        bool imageIsFile = false;
        const std::string imagePath = FileUtils::getInstance()->resolveRelative(basePath, source.value(), &imageIsFile);
        if (imagePath.empty())
            return f_.fail("tileset '%s' image '%s' lies outside the asset roots", label, source.value());
        if (!imageIsFile) return f_.fail("tileset '%s' image '%s' is missing", label, source.value());
        tileset.imagePath = imagePath;
        int64_t imageWidth = 0, imageHeight = 0;
        if (!readInt(image, "width", 0, 0, 1 << 16, imageWidth) ||
            !readInt(image, "height", 0, 0, 1 << 16, imageHeight))
            return f_.fail("tileset '%s' image size is not a number from 0 to 65536", label);
        // Older files leave out the image size, the columns and the tile count: the size then
        // comes from the picture itself, and the grid from it as the map editor works it out
        // (the margin counted once, on the top and left side).
        if ((columns == -1 && imageWidth == 0) || (tileCount == -1 && imageHeight == 0)) {
            int64_t pngWidth = 0, pngHeight = 0;
            if (!readPngSize(imagePath, pngWidth, pngHeight))
                return f_.fail("tileset '%s' states no image size and '%s' is not a PNG whose size can be read", label,
                               source.value());
            if (imageWidth == 0) imageWidth = pngWidth;
            if (imageHeight == 0) imageHeight = pngHeight;
        }
        tileset.imageWidth = static_cast<int>(imageWidth);
        tileset.imageHeight = static_cast<int>(imageHeight);
        if (columns == -1 && imageWidth > 0) columns = (imageWidth - margin + spacing) / (tileWidth + spacing);
        if (columns <= 0) return f_.fail("tileset '%s' has 0 columns", label);
        if (tileCount == -1) {
            if (imageHeight <= 0)
                return f_.fail("tileset '%s' states neither its tile count nor its image height", label);
            const int64_t rows = (imageHeight - margin + spacing) / (tileHeight + spacing);
            tileCount = std::max<int64_t>(0, rows) * columns;
        }
    } else {
        // A tileset without one image (a collection of images) cannot be drawn from quads; it
        // may still be listed as long as no tile layer uses it.
        columns = std::max<int64_t>(columns, 0);
        if (tileCount == -1) tileCount = 0;
    }
    if (columns > static_cast<int64_t>(TMX_GID_MASK)) return f_.fail("tileset '%s' has too many columns", label);
    tileset.columns = static_cast<int>(columns);
    tileset.tileCount = static_cast<int>(tileCount);
    if (static_cast<uint64_t>(tileset.firstGid) + static_cast<uint64_t>(tileset.tileCount) > TMX_GID_MASK + 1ull)
        return f_.fail("tileset '%s' tiles run past the largest GID", label);
    return true;
}

bool Parser::parseLayerChildren(const pugi::xml_node& parent, Vec2 offset, bool visible, float opacity, int depth) {
    if (depth > MAX_GROUP_DEPTH) return f_.fail("group layers are nested too deeply");
    for (pugi::xml_node child : parent.children()) {
        const char* name = child.name();
        if (isName(name, "layer")) {
            if (!parseTileLayer(child, offset, visible, opacity)) return false;
        } else if (isName(name, "objectgroup")) {
            if (!parseObjectGroup(child, offset, visible, opacity)) return false;
        } else if (isName(name, "group")) {
            double x = 0, y = 0, groupOpacity = 1;
            if (!readCoordinate(child, "offsetx", x) || !readCoordinate(child, "offsety", y) ||
                !readFloat(child, "opacity", 1, groupOpacity))
                return f_.fail("group '%s' offset or opacity is not a number in range",
                               child.attribute("name").value());
            const bool groupVisible = child.attribute("visible").as_int(1) != 0;
            if (!parseLayerChildren(child, offset + Vec2(static_cast<float>(x), static_cast<float>(y)),
                                    visible && groupVisible,
                                    opacity * static_cast<float>(std::clamp(groupOpacity, 0.0, 1.0)), depth + 1))
                return false;
        }
        // Image layers and editor settings are not drawn and carry nothing the game reads.
    }
    return true;
}

// Sums every tile layer's stated size before any data is decoded, so a file cannot make us
// allocate far more than the limit one layer at a time.
bool Parser::checkTotalLayerSize(const pugi::xml_node& parent, uint64_t& bytes, int depth) {
    if (depth > MAX_GROUP_DEPTH) return f_.fail("group layers are nested too deeply");
    for (pugi::xml_node child : parent.children()) {
        if (isName(child.name(), "group")) {
            if (!checkTotalLayerSize(child, bytes, depth + 1)) return false;
            continue;
        }
        if (!isName(child.name(), "layer")) continue;
        const int64_t width = child.attribute("width").as_llong(static_cast<long long>(info_->mapSize.width));
        const int64_t height = child.attribute("height").as_llong(static_cast<long long>(info_->mapSize.height));
        // Bad sizes are reported with the layer; here they only must not overflow the sum.
        if (width < 1 || height < 1 || width > TMX_MAX_MAP_SIDE || height > TMX_MAX_MAP_SIDE) continue;
        bytes += static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
        if (bytes > TMX_MAX_DECODED_LAYER_BYTES)
            return f_.fail("tile layers need more than %llu MiB of tile data (layer '%s')",
                           static_cast<unsigned long long>(TMX_MAX_DECODED_LAYER_BYTES >> 20),
                           child.attribute("name").value());
    }
    return true;
}

bool Parser::parseTileLayer(const pugi::xml_node& node, Vec2 offset, bool visible, float opacity) {
    TMXLayerInfo layer;
    layer.name = node.attribute("name").as_string();
    const char* label = layer.name.c_str();
    int64_t width = 0, height = 0;
    if (!readInt(node, "width", static_cast<int64_t>(info_->mapSize.width), INT32_MIN, INT32_MAX, width) ||
        !readInt(node, "height", static_cast<int64_t>(info_->mapSize.height), INT32_MIN, INT32_MAX, height))
        return f_.fail("layer '%s' size is not a number", label);
    if (width < 1 || height < 1 || width > TMX_MAX_MAP_SIDE || height > TMX_MAX_MAP_SIDE)
        return f_.fail("layer '%s' size %lld x %lld is not between 1 and %d", label, (long long)width,
                       (long long)height, TMX_MAX_MAP_SIDE);
    // The size has to be checked and stored before decodeLayerData is called, since that method
    // works out its tile count and all its limits from these two fields.
    layer.width = static_cast<int>(width);
    layer.height = static_cast<int>(height);
    double x = 0, y = 0, layerOpacity = 1;
    if (!readCoordinate(node, "offsetx", x) || !readCoordinate(node, "offsety", y) ||
        !readFloat(node, "opacity", 1, layerOpacity))
        return f_.fail("layer '%s' offset or opacity is not a number in range", label);
    // Stored as the total from the map's origin, in pixels, with the offsets of all enclosing
    // groups included. Opacity and visibility below are combined in the same way, so users of the
    // layer need not know its groups.
    layer.offset = offset + Vec2(static_cast<float>(x), static_cast<float>(y));
    layer.opacity = opacity * static_cast<float>(std::clamp(layerOpacity, 0.0, 1.0));
    layer.visible = visible && node.attribute("visible").as_int(1) != 0;
    if (!parseProperties(node, layer.properties)) return false;

    const pugi::xml_node data = node.child("data");
    if (!data) return f_.fail("layer '%s' has no <data>", label);
    if (!decodeLayerData(data, layer)) return false;
    // The layer joins the list only after its data decoded in full. The move empties the string
    // behind `label`, so it must stay the last use.
    info_->layers.push_back(std::move(layer));
    return true;
}

bool Parser::decodeLayerData(const pugi::xml_node& data, TMXLayerInfo& layer) {
    const char* label = layer.name.c_str();
    // The exact number of tiles, widened before multiplying. All encodings are held to it: more
    // tiles stop the decoding early, and fewer fail at the end.
    const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    if (data.child("chunk")) return f_.fail("layer '%s' is stored in chunks (infinite maps are not supported)", label);
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    std::string reason;
    if (encoding == "csv") {
        if (!compression.empty()) return f_.fail("layer '%s': CSV data cannot be compressed", label);
        if (!tmx::parseCsvGids(data.text().get(), expected, layer.gids, &reason)) {
            // The decoder's wording is compared so that the message can state the layer's size. If
            // that text changes there, it has to change here too, or the plainer message below is
            // used.
            if (reason == "CSV data holds more tiles than the layer")
                return f_.fail("layer '%s' data has more than %zu tiles (%d x %d)", label, expected, layer.width,
                               layer.height);
            return f_.fail("layer '%s': %s", label, reason.c_str());
        }
    } else if (encoding == "base64") {
        if (!compression.empty() && compression != "zlib" && compression != "gzip" && compression != "zstd")
            return f_.fail("layer '%s' uses unknown compression '%s'", label, compression.c_str());
        const char* text = data.text().get();
        std::vector<uint8_t> raw;
        if (!decodeBase64(text, std::strlen(text), raw)) return f_.fail("layer '%s': data is not valid base64", label);
        std::vector<uint8_t> inflated;
        // Points at whichever buffer holds the final bytes, so uncompressed data takes the same
        // path below without being copied.
        const std::vector<uint8_t>* bytes = &raw;
        if (!compression.empty()) {
            // Never inflate past what the layer can hold: a bomb stops at one byte over.
            const bool unpacked = compression == "zstd"
                                      ? decompressZstdCapped(raw.data(), raw.size(), expected * 4, inflated, &reason)
                                      : inflateCapped(raw.data(), raw.size(), expected * 4, inflated, &reason);
            if (!unpacked) {
                // Again depends on how the decompressors word their reason: this beginning marks
                // output over the cap, and other failures are passed on as they are.
                if (reason.rfind("decompresses to more than", 0) == 0)
                    return f_.fail("layer '%s' %s data inflates to more than %zu tiles (%d x %d)", label,
                                   compression.c_str(), expected, layer.width, layer.height);
                return f_.fail("layer '%s': %s %s", label, compression.c_str(), reason.c_str());
            }
            bytes = &inflated;
        }
        // Both too few and too many bytes fail. The loop below reads four bytes per tile without
        // further checks and relies on this exact size; a 10 x 10 layer needs 400.
        if (bytes->size() != expected * 4)
            return f_.fail("layer '%s' data holds %zu bytes, expected %zu (%d x %d tiles)", label, bytes->size(),
                           expected * 4, layer.width, layer.height);
        layer.gids.resize(expected);
        const uint8_t* p = bytes->data();
        // The bytes 05 00 00 80 become 0x80000005. Each byte is made unsigned before it is
        // shifted, as shifting a high byte into the sign bit of an int would go wrong. The bits
        // above the GID mask are kept in the layer.
        for (size_t i = 0; i < expected; ++i, p += 4)  // little-endian, as the format stores them
            layer.gids[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    } else if (encoding.empty()) {
        if (!compression.empty()) return f_.fail("layer '%s': XML tile data cannot be compressed", label);
        layer.gids.reserve(expected);
        for (pugi::xml_node tile : data.children("tile")) {
            // Tested before each tile is added, so the list does not grow past the space reserved
            // for it. A <tile> without a gid is stored as 0, an empty cell.
            if (layer.gids.size() >= expected)
                return f_.fail("layer '%s' data has more than %zu tiles (%d x %d)", label, expected, layer.width,
                               layer.height);
            int64_t gid = 0;
            if (!readInt(tile, "gid", 0, 0, 0xFFFFFFFFll, gid))
                return f_.fail("layer '%s': tile GID '%s' is not a 32-bit number", label,
                               tile.attribute("gid").value());
            layer.gids.push_back(static_cast<uint32_t>(gid));
        }
    } else {
        return f_.fail("layer '%s' uses unknown encoding '%s'", label, encoding.c_str());
    }
    // Catches CSV and XML data that end too early; the base64 branch has already matched its size.
    if (layer.gids.size() != expected)
        return f_.fail("layer '%s' has %zu tiles, expected %zu (%d x %d)", label, layer.gids.size(), expected,
                       layer.width, layer.height);
    return true;
}

// Every used GID must lie in a tileset that can be drawn.
bool Parser::checkLayerTiles(const TMXLayerInfo& layer) {
    // Most layers draw from one tileset: the map's only one, or else the one of the first tile in
    // use, is tried for all the tiles at once, in a loop without branches (so it runs in vector
    // registers). Its GIDs run from its first to its last tile or to the next tileset's first
    // GID, whichever comes first: from there on, lookups find the next tileset.
    const TMXTilesetInfo* candidate = nullptr;
    if (info_->tilesets.size() == 1) {
        candidate = &info_->tilesets.front();
    } else {
        const auto firstUsed =
            std::find_if(layer.gids.begin(), layer.gids.end(), [](uint32_t raw) { return (raw & TMX_GID_MASK) != 0; });
        if (firstUsed == layer.gids.end()) return true;
        candidate = info_->tilesetForGid(*firstUsed);
    }
    if (candidate && candidate->tileCount > 0 && !candidate->imagePath.empty()) {
        const uint32_t firstGid = candidate->firstGid;
        uint64_t endGid = static_cast<uint64_t>(firstGid) + static_cast<uint64_t>(candidate->tileCount);
        const size_t index = static_cast<size_t>(candidate - info_->tilesets.data());
        if (index + 1 < info_->tilesets.size())
            endGid = std::min<uint64_t>(endGid, info_->tilesets[index + 1].firstGid);
        // First GIDs are unique and sorted, so the range holds at least the first GID.
        const uint32_t span = static_cast<uint32_t>(endGid - firstGid - 1);
        uint32_t outside = 0;
        for (uint32_t raw : layer.gids) {
            const uint32_t gid = raw & TMX_GID_MASK;
            outside |= static_cast<uint32_t>(gid != 0) & static_cast<uint32_t>(gid - firstGid > span);
        }
        if (outside == 0) return true;
    }
    // Otherwise each tile is looked up, and the first one at fault is named.
    uint32_t lastGid = 0;
    for (uint32_t raw : layer.gids) {
        const uint32_t gid = raw & TMX_GID_MASK;
        if (gid == 0 || gid == lastGid) continue;
        lastGid = gid;
        const TMXTilesetInfo* tileset = info_->tilesetForGid(gid);
        if (!tileset) return f_.fail("layer '%s' uses tile %u, which no tileset holds", layer.name.c_str(), gid);
        if (tileset->imagePath.empty())
            return f_.fail(
                "layer '%s' uses tile %u of tileset '%s', which has no single image (image collections are "
                "not supported)",
                layer.name.c_str(), gid, tileset->name.c_str());
    }
    return true;
}

bool Parser::parseObjectGroup(const pugi::xml_node& node, Vec2 offset, bool visible, float opacity) {
    TMXObjectGroupInfo group;
    group.name = node.attribute("name").as_string();
    double x = 0, y = 0, groupOpacity = 1;
    if (!readCoordinate(node, "offsetx", x) || !readCoordinate(node, "offsety", y) ||
        !readFloat(node, "opacity", 1, groupOpacity))
        return f_.fail("object group '%s' offset or opacity is not a number in range", group.name.c_str());
    group.offset = offset + Vec2(static_cast<float>(x), static_cast<float>(y));
    group.opacity = opacity * static_cast<float>(std::clamp(groupOpacity, 0.0, 1.0));
    group.visible = visible && node.attribute("visible").as_int(1) != 0;
    if (!parseProperties(node, group.properties)) return false;
    // Counted first (within the limit), so the list is allocated once.
    size_t objects = 0;
    for (pugi::xml_node child = node.first_child(); child && objects <= MAX_MAP_OBJECTS; child = child.next_sibling())
        objects += isName(child.name(), "object") ? 1 : 0;
    group.objects.reserve(objects);
    for (pugi::xml_node object = node.first_child(); object; object = object.next_sibling()) {
        if (!isName(object.name(), "object")) continue;
        if (++objectCount_ > MAX_MAP_OBJECTS) return f_.fail("the map has more than %zu objects", MAX_MAP_OBJECTS);
        group.objects.emplace_back();
        if (!parseObject(object, group, group.objects.back())) return false;
    }
    info_->objectGroups.push_back(std::move(group));
    return true;
}

// Custom properties go in first and the object's own attributes over them, so "x", "y", "width"
// and "height" always hold the converted values. The other attributes replace a property of
// their name only when the file states them: an object may give its type as a property.
bool Parser::parseObject(const pugi::xml_node& node, const TMXObjectGroupInfo& group, ValueMap& out) {
    const ObjectParts parts(node);
    std::vector<ValueMap::value_type> propertyList;
    if (!collectProperties(parts.properties, propertyList, 0)) return false;
    ValueMap properties = ValueMap::fromEntries(std::move(propertyList));

    int64_t id = 0, gid = -1;
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    if (!readInt(parts.id, 0, INT32_MIN, INT32_MAX, id))
        return f_.fail("object '%s' id is not a number", parts.label().c_str());
    if (!readCoordinate(parts.x, x) || !readCoordinate(parts.y, y) || !readCoordinate(parts.width, width) ||
        !readCoordinate(parts.height, height) || !readCoordinate(parts.rotation, rotation))
        return f_.fail("object '%s' in group '%s' has a position, size or rotation that is not a number in range",
                       parts.label().c_str(), group.name.c_str());
    if (!readInt(parts.gid, -1, 0, 0xFFFFFFFFll, gid))
        return f_.fail("object '%s' gid is not a 32-bit number", parts.label().c_str());
    ValueVector polygonPoints, polylinePoints;
    if (parts.polygon && !parsePoints(parts.polygon.attribute("points").value(), parts, polygonPoints)) return false;
    if (parts.polyline && !parsePoints(parts.polyline.attribute("points").value(), parts, polylinePoints)) return false;

    const double csf = csf_;
    const double mapHeightPixels = static_cast<double>(info_->mapSize.height) * info_->tileSize.height;
    const double px = x + group.offset.x;
    const double py = y + group.offset.y;
    // The attributes' keys come in sorted order and are merged with the (sorted) properties, so
    // the map is built in one array without a search: the properties before a key go first, and
    // one of the same name gives way to the attribute, unless the file leaves that attribute out.
    constexpr size_t ATTRIBUTE_KEYS = 15;
    std::vector<ValueMap::value_type> entries;
    entries.reserve(properties.size() + ATTRIBUTE_KEYS);
    auto property = properties.begin();
    auto put = [&](std::string_view key, Value value, bool givesWay = false) {
        while (property != properties.end() && property->first < key) entries.push_back(std::move(*property++));
        if (property != properties.end() && property->first == key) {
            if (!givesWay) property->second = std::move(value);
            entries.push_back(std::move(*property++));
        } else {
            entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                 std::forward_as_tuple(std::move(value)));
        }
    };
    auto stated = [&](const pugi::xml_attribute& attribute, std::string_view key, Value value) {
        put(key, std::move(value), !attribute);
    };
    if (parts.ellipse) put("ellipse", Value(true));
    if (gid >= 0) put("gid", Value(static_cast<int64_t>(gid & TMX_GID_MASK)));
    put("height", Value(height / csf));
    stated(parts.id, "id", Value(static_cast<int>(id)));
    stated(parts.name, "name", Value(parts.name.as_string()));
    if (parts.point) put("point", Value(true));
    if (parts.polygon) put("polygonPoints", Value(std::move(polygonPoints)));
    if (parts.polyline) put("polylinePoints", Value(std::move(polylinePoints)));
    stated(parts.rotation, "rotation", Value(rotation));
    if (parts.text) put("text", Value(parts.text.text().get()));
    // Tiled 1.9 and later write the object's class where older versions wrote its type.
    const pugi::xml_attribute type = parts.type ? parts.type : parts.klass;
    stated(type, "type", Value(type.as_string()));
    stated(parts.visible, "visible", Value(parts.visible.as_int(1) != 0));
    put("width", Value(width / csf));
    put("x", Value(px / csf));
    put("y", Value((mapHeightPixels - py - height) / csf));
    entries.insert(entries.end(), std::make_move_iterator(property), std::make_move_iterator(properties.end()));
    out = ValueMap::fromSortedEntries(std::move(entries));
    return true;
}

// "x1,y1 x2,y2 ..." relative to the object in pixels, y down; stored in points, y up.
bool Parser::parsePoints(const char* text, const ObjectParts& parts, ValueVector& out) {
    const char* p = text;
    const char* const end = text + std::strlen(text);
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) break;
        double px = 0.0;
        double py = 0.0;
        const NumberScan scanX = scanReal(std::string_view(p, static_cast<size_t>(end - p)), px);
        if (!scanX.found() || p[scanX.length] != ',')
            return f_.fail("object '%s' has a malformed point list", parts.label().c_str());
        p += scanX.length + 1;
        const NumberScan scanY = scanReal(std::string_view(p, static_cast<size_t>(end - p)), py);
        if (!scanY.found() || !std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > MAX_COORDINATE ||
            std::fabs(py) > MAX_COORDINATE)
            return f_.fail("object '%s' has a malformed point list", parts.label().c_str());
        p += scanY.length;
        if (++pointCount_ > MAX_MAP_POINTS)
            return f_.fail("object '%s': the map has more than %zu polygon points", parts.label().c_str(),
                           MAX_MAP_POINTS);
        ValueMap point;
        point.reserve(2);
        point.insert_or_assign(point.end(), "x", Value(px / csf_));
        point.insert_or_assign(point.end(), "y", Value(-py / csf_));
        out.emplace_back(std::move(point));
    }
    return true;
}

}  // namespace

bool TMXTilesetInfo::containsGid(uint32_t gid) const {
    // Callers may pass a raw layer value, as the extra bits are removed first. First GID 101 with
    // 50 tiles covers 101 to 150, and a tile count of 0 covers nothing. The end is computed in 64
    // bits so it cannot wrap.
    gid &= TMX_GID_MASK;
    return gid >= firstGid &&
           static_cast<uint64_t>(gid) < static_cast<uint64_t>(firstGid) + static_cast<uint64_t>(tileCount);
}

Rect TMXTilesetInfo::getTileRectInImage(uint32_t localId) const {
    // Tilesets without a single image can have 0 columns; they get an empty rectangle instead of a
    // division by zero.
    if (columns <= 0) return Rect();
    // Tiles are numbered from 0, row by row from the top left. With 8 columns, 32-pixel tiles,
    // spacing 2 and margin 1, tile 10 is column 2 of row 1, so its corner is at x = 1 + 2 * 34 =
    // 69 and y = 1 + 34 = 35. The id is not compared with the tile count.
    const uint32_t column = localId % static_cast<uint32_t>(columns);
    const uint32_t row = localId / static_cast<uint32_t>(columns);
    const float x = static_cast<float>(margin) + static_cast<float>(column) * static_cast<float>(tileWidth + spacing);
    const float y = static_cast<float>(margin) + static_cast<float>(row) * static_cast<float>(tileHeight + spacing);
    return Rect(x, y, static_cast<float>(tileWidth), static_cast<float>(tileHeight));
}

uint32_t TMXLayerInfo::getGidAt(int x, int y) const {
    // Positions outside the layer read as 0, the value of an empty cell, so callers may probe
    // neighbours at the edges without checks.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // Rows are stored one after another: in a layer 10 wide, (3, 2) is entry 23. The value is
    // returned raw, with the bits above the GID mask still in it. The test against the list's size
    // covers a layer whose tiles were not filled in.
    return index < gids.size() ? gids[index] : 0;
}

const TMXTilesetInfo* TMXMapInfo::tilesetForGid(uint32_t gid) const {
    // Works only on tilesets sorted by first GID, as parse() leaves them. The returned pointer
    // refers to an element of the list and becomes invalid when the list changes or the map is
    // destroyed.
    gid &= TMX_GID_MASK;
    if (gid == 0) return nullptr;
    // The tileset with the largest first GID not above `gid` (tilesets are sorted by first GID).
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](uint32_t value, const TMXTilesetInfo& t) { return value < t.firstGid; });
    // Every tileset starts above this GID, and stepping back from the beginning would be invalid.
    if (it == tilesets.begin()) return nullptr;
    --it;
    // The tileset found may end before the GID. With first GIDs 1 and 101 and 50 tiles in each, 75
    // leads to the first one, which stops at 50, so the answer is null.
    return it->containsGid(gid) ? &*it : nullptr;
}

// Returns null on failure with the reason in `error`, which may be null itself; on success `error`
// is left untouched, so judge by the result. The bytes are overwritten during the parse and cannot
// be parsed again, but may be freed as soon as the call returns.
std::unique_ptr<TMXMapInfo> parseTMX(std::vector<uint8_t>& bytes, const std::string& mapFullPath,
                                     float contentScaleFactor, std::string* error) {
    Parser parser(mapFullPath, contentScaleFactor, error);
    return parser.parse(bytes.data(), bytes.size());
}

// For callers whose bytes must stay unchanged. Null data gives an empty buffer whatever `size`
// says, and the parse then fails with the message for an empty file.
std::unique_ptr<TMXMapInfo> parseTMX(const uint8_t* data, size_t size, const std::string& mapFullPath,
                                     float contentScaleFactor, std::string* error) {
    // pugixml copies a buffer it may not change anyway; the copy is made here instead.
    std::vector<uint8_t> bytes(data, data + (data ? size : 0));
    return parseTMX(bytes, mapFullPath, contentScaleFactor, error);
}

}  // namespace engine
