/*
 * Turns property-list XML into a Value tree and decodes the base64 text that such files embed. The
 * reading functions load bytes from a file and hand them to one parse step, which has pugixml
 * build the document, finds the value element and converts it recursively. The first failure stops
 * the whole conversion, and its reason travels back through an optional error string, which the
 * file readers log with the file's name. The caller's root is emptied before any work and filled
 * only on full success, so a partial tree never gets out.
 */
#include <engine/PlistReader.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/NumberText.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Deeper nesting than any real sheet or particle file; stops hostile files from exhausting the stack.
constexpr int MAX_NESTING = 128;

// Number text in XML is often padded with line breaks. The scanners skip leading spaces but stop
// after the last digit, so a trailing newline would fail the callers' check that the whole text
// was consumed.
std::string trimmed(const char* text) {
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    return std::string(begin, end);
}

// Recursive conversion of one element and its children. Every method returns false on failure and
// assigns its output only once its own value is complete. The error string is borrowed, may be
// null, and must outlive the converter.
class PlistConverter {
public:
    explicit PlistConverter(std::string* error) : error_(error) {}

    // Chooses the conversion by element name, case-sensitively. The depth is 0 for the outermost
    // value and grows by one per container, so a value at depth 128 is still converted and one at
    // 129 is refused.
    bool convert(const pugi::xml_node& node, Value& out, int depth) {
        if (depth > MAX_NESTING) return fail("nesting deeper than " + std::to_string(MAX_NESTING));
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return convertDict(node, out, depth);
        if (std::strcmp(name, "array") == 0) return convertArray(node, out, depth);
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            // Text is kept as written, without trimming, and a date stays a plain string.
            out = Value(std::string(node.child_value()));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) return convertInteger(node, out);
        if (std::strcmp(name, "real") == 0) return convertReal(node, out);
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            const char* text = node.child_value();
            std::vector<uint8_t> bytes;
            if (!decodeBase64(text, std::strlen(text), bytes)) return fail("<data> is not valid base64");
            out = Value::fromData(std::move(bytes));
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }

private:
    bool fail(const std::string& reason) {
        if (error_) *error_ = reason;
        return false;
    }

    // Text nodes can sit between elements, so the container loops use this to step over them.
    static bool isElement(const pugi::xml_node& node) { return node.type() == pugi::node_element; }

    bool convertDict(const pugi::xml_node& node, Value& out, int depth) {
        // Gathered first and sorted once: a dictionary of many keys out of order would otherwise
        // move its entries at every insertion.
        std::vector<ValueMap::value_type> entries;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (!isElement(child)) continue;
            // Keys and values must alternate. A key followed directly by another key takes the
            // second as its value, and convert then refuses it as an unknown element.
            if (std::strcmp(child.name(), "key") != 0)
                return fail(std::string("<dict> holds <") + child.name() + "> where a <key> belongs");
            std::string key = child.child_value();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && !isElement(valueNode)) valueNode = valueNode.next_sibling();
            if (!valueNode) return fail("key '" + key + "' has no value");
            Value value;
            if (!convert(valueNode, value, depth + 1)) return false;
            entries.emplace_back(std::move(key), std::move(value));
            // Moves the loop onto the value just consumed, so its own advance lands on the next
            // key instead of reading the value as a key.
            child = valueNode;
        }
        out = Value(ValueMap::fromEntries(std::move(entries)));
        return true;
    }

    bool convertArray(const pugi::xml_node& node, Value& out, int depth) {
        ValueVector vector;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (!isElement(child)) continue;
            Value value;
            if (!convert(child, value, depth + 1)) return false;
            vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return true;
    }

    bool convertInteger(const pugi::xml_node& node, Value& out) {
        std::string text = trimmed(node.child_value());
        int64_t parsed = 0;
        const NumberScan scan = scanInteger(text, parsed);
        // The length test refuses trailing text: "12abc" scans 2 of 5 characters. Values beyond 64
        // bits are refused too, since the scanner would otherwise hand over a saturated number.
        if (!scan.found() || scan.length != text.size() || scan.outOfRange)
            return fail("<integer> '" + text + "' is not an integer");
        out = Value(parsed);
        return true;
    }

    bool convertReal(const pugi::xml_node& node, Value& out) {
        std::string text = trimmed(node.child_value());
        double parsed = 0.0;
        const NumberScan scan = scanReal(text, parsed);
        // Unlike integers, out-of-range reals are accepted with the scanner's saturated value:
        // "1e999" becomes infinity and "1e-999" becomes 0.
        if (!scan.found() || scan.length != text.size()) return fail("<real> '" + text + "' is not a number");
        out = Value(parsed);
        return true;
    }

    std::string* error_;
};

}  // namespace

// Collects six bits per character and emits three bytes for every four characters. Whitespace may
// appear anywhere, and the closing padding may be left out. On failure the output can already hold
// the bytes decoded so far, so callers must check the result.
bool decodeBase64(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    // An upper bound, so the vector does not regrow: 7 characters reserve 6 bytes and yield at
    // most 5.
    out.reserve(length / 4 * 3 + 3);
    uint32_t group = 0;
    int filled = 0;   // sextets in the current group
    int padding = 0;  // '=' seen; only whitespace may follow the padded group
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
        if (c == '=') {
            // Padding completes a group that already holds two or three sextets.
            if (filled + padding < 2) return false;
            // Only counted here, because the group's bytes are written after the loop.
            ++padding;
            if (filled + padding > 4) return false;
            continue;
        }
        if (padding > 0) return false;  // data after the padding
        int sextet;
        if (c >= 'A' && c <= 'Z')
            sextet = c - 'A';
        else if (c >= 'a' && c <= 'z')
            sextet = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            sextet = c - '0' + 52;
        else if (c == '+')
            sextet = 62;
        else if (c == '/')
            sextet = 63;
        else
            return false;
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++filled == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // Padding, once begun, must fill the group to four: "TQ==" passes, while "TQ=" stops at three
    // and is refused.
    if (padding > 0 && filled + padding != 4) return false;
    // A final group of one sextet cannot hold a whole byte.
    if (filled == 1) return false;
    // Two sextets are 12 bits, of which the low 4 are filler. "TQ" gives 19 and 16, so the group
    // is 1232, and shifting by 4 leaves 77, the letter M.
    if (filled == 2) out.push_back(static_cast<uint8_t>(group >> 4));
    if (filled == 3) {
        // Three sextets are 18 bits with 2 of filler, so the bytes start at bits 10 and 2. "TWE"
        // gives 79236, which yields 77 and 97, the text "Ma".
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return true;
}

bool PlistReader::parse(const uint8_t* data, size_t size, Value& root, std::string* error) {
    root = Value();
    if (!data || size == 0) {
        if (error) *error = "empty file";
        return false;
    }
    // Nodes and the strings they return belong to this document, so it must stay alive until the
    // conversion has copied everything into the Value.
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        if (error)
            *error = std::string("bad XML at byte ") + std::to_string(result.offset) + ": " + result.description();
        return false;
    }
    pugi::xml_node top = document.document_element();
    if (!top) {
        if (error) *error = "no root element";
        return false;
    }
    // A property list file wraps its one value in <plist>; a bare value is accepted too.
    pugi::xml_node valueNode = top;
    if (std::strcmp(top.name(), "plist") == 0) {
        valueNode = top.first_child();
        while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
        if (!valueNode) {
            if (error) *error = "<plist> holds no value";
            return false;
        }
    }
    // Converted into a local first, so a failure deep in the tree leaves the caller's root empty.
    Value converted;
    PlistConverter converter(error);
    if (!converter.convert(valueNode, converted, 0)) return false;
    root = std::move(converted);
    return true;
}

// Shared last step of both file readers: parses the bytes and logs a failure under the name the
// caller used.
static bool parseAndReport(const std::vector<uint8_t>& bytes, const std::string& name, Value& root) {
    std::string error;
    if (!PlistReader::parse(bytes.data(), bytes.size(), root, &error)) {
        ENGINE_LOG_ERROR("PLIST", "%s: %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool PlistReader::readFile(const std::string& name, Value& root) {
    // Cleared here as well as in parse, which is not reached when the read fails.
    root = Value();
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readData(name, bytes)) return false;  // FileUtils logged it
    return parseAndReport(bytes, name, root);
}

bool PlistReader::readFileAtPath(const std::string& fullPath, Value& root) {
    root = Value();
    std::vector<uint8_t> bytes;
    std::string error;
    // This read passes its reason back, so the failure is logged here, with a generic text when no
    // reason was given. The size limit applies to the file's bytes, before any XML is parsed.
    if (!FileUtils::readFileAtPath(fullPath, bytes, &error, FileUtils::MAX_DOCUMENT_BYTES)) {
        ENGINE_LOG_ERROR("PLIST", "%s: %s", fullPath.c_str(), error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    return parseAndReport(bytes, fullPath, root);
}

// A failed read, a root of another type and an empty dictionary all return an empty map, so
// callers who must tell them apart need readFile.
ValueMap PlistReader::readDictionary(const std::string& name) {
    Value root;
    if (!readFile(name, root)) return {};
    if (root.getType() != Value::Type::Map) {
        ENGINE_LOG_ERROR("PLIST", "%s: the root is not a <dict>", name.c_str());
        return {};
    }
    return root.asValueMap();
}

}  // namespace engine
