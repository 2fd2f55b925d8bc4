// Writes small stage sections as TMX files, so a test (or a benchmark) can state the geometry it
// needs in points, next to its assertions. Header-only: used by the tests and the benchmarks.
//
// Everything is given in section space, in design points, y up, (x, y) the lower-left corner, as
// the stage reads its objects; the writer converts to the file's pixels, y down from the top,
// with the content scale factor.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct MapObject {
    std::string name;
    std::string type;
    float x = 0, y = 0, width = 0, height = 0;  // points
    std::vector<std::pair<std::string, std::string>> properties;
};

struct StageMap {
    int widthTiles = 40;
    int heightTiles = 30;
    int tilePixels = 32;
    float contentScaleFactor = 2.0f;
    // When set, a tile layer named `tileLayerName` fills the bottom `groundRows` rows with tile 1
    // of this two-tile image (which must lie beside the map).
    std::string tilesetImage;
    int groundRows = 0;
    std::string tileLayerName = "ground";
    std::vector<std::pair<std::string, std::vector<MapObject>>> groups;

    std::vector<MapObject>& group(const std::string& name) {
        for (auto& entry : groups)
            if (entry.first == name) return entry.second;
        groups.emplace_back(name, std::vector<MapObject>());
        return groups.back().second;
    }
    // Shorthands for the groups the stage reads.
    StageMap& ground(float x, float y, float w, float h) {
        group("collision").push_back({"", "", x, y, w, h, {}});
        return *this;
    }
    StageMap& deadly(float x, float y, float w, float h) {
        group("ng").push_back({"", "", x, y, w, h, {}});
        return *this;
    }
    StageMap& trigger(const std::string& type, float x, float y, float w = 0, float h = 0) {
        group("trigger").push_back({"", type, x, y, w, h, {}});
        return *this;
    }
    StageMap& enemy(const std::string& frame, const std::string& type, float x, float y, float w, float h,
                    std::vector<std::pair<std::string, std::string>> properties = {}) {
        group("enemy").push_back({frame, type, x, y, w, h, std::move(properties)});
        return *this;
    }
    float heightPoints() const { return static_cast<float>(heightTiles * tilePixels) / contentScaleFactor; }
    float widthPoints() const { return static_cast<float>(widthTiles * tilePixels) / contentScaleFactor; }
};

inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

inline std::string pixels(float points, float scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(points * scale));
    return text;
}

inline std::string toTmx(const StageMap& map) {
    const float csf = map.contentScaleFactor;
    const float mapHeightPixels = static_cast<float>(map.heightTiles * map.tilePixels);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"" +
        std::to_string(map.widthTiles) + "\" height=\"" + std::to_string(map.heightTiles) + "\" tilewidth=\"" +
        std::to_string(map.tilePixels) + "\" tileheight=\"" + std::to_string(map.tilePixels) + "\" infinite=\"0\">\n";
    if (!map.tilesetImage.empty()) {
        xml += " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"" + std::to_string(map.tilePixels) +
               "\" tileheight=\"" + std::to_string(map.tilePixels) +
               "\" tilecount=\"2\" columns=\"2\">\n  <image source=\"" + xmlEscaped(map.tilesetImage) + "\" width=\"" +
               std::to_string(2 * map.tilePixels) + "\" height=\"" + std::to_string(map.tilePixels) +
               "\"/>\n </tileset>\n";
        xml += " <layer name=\"" + xmlEscaped(map.tileLayerName) + "\" width=\"" + std::to_string(map.widthTiles) +
               "\" height=\"" + std::to_string(map.heightTiles) + "\">\n  <data encoding=\"csv\">\n";
        for (int row = 0; row < map.heightTiles; ++row) {
            const char* tile = row >= map.heightTiles - map.groundRows ? "1" : "0";
            for (int column = 0; column < map.widthTiles; ++column) {
                xml += tile;
                if (row + 1 < map.heightTiles || column + 1 < map.widthTiles) xml += ",";
            }
            xml += "\n";
        }
        xml += "  </data>\n </layer>\n";
    }
    for (const auto& group : map.groups) {
        xml += " <objectgroup name=\"" + xmlEscaped(group.first) + "\">\n";
        int id = 1;
        for (const MapObject& object : group.second) {
            const float yPixels = mapHeightPixels - (object.y + object.height) * csf;
            xml += "  <object id=\"" + std::to_string(id++) + "\"";
            if (!object.name.empty()) xml += " name=\"" + xmlEscaped(object.name) + "\"";
            if (!object.type.empty()) xml += " type=\"" + xmlEscaped(object.type) + "\"";
            xml += " x=\"" + pixels(object.x, csf) + "\" y=\"" + pixels(yPixels, 1.0f) + "\" width=\"" +
                   pixels(object.width, csf) + "\" height=\"" + pixels(object.height, csf) + "\"";
            if (object.properties.empty()) {
                xml += "/>\n";
                continue;
            }
            xml += ">\n   <properties>\n";
            for (const auto& property : object.properties)
                xml += "    <property name=\"" + xmlEscaped(property.first) + "\" value=\"" +
                       xmlEscaped(property.second) + "\"/>\n";
            xml += "   </properties>\n  </object>\n";
        }
        xml += " </objectgroup>\n";
    }
    xml += "</map>\n";
    return xml;
}

// Writes `map` as `folder`/`fileName`; false when the file cannot be written.
inline bool writeStageMap(const std::string& folder, const std::string& fileName, const StageMap& map) {
    std::ofstream out(folder + "/" + fileName, std::ios::binary);
    out << toTmx(map);
    return static_cast<bool>(out);
}

}  // namespace testsupport
