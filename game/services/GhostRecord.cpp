/*
 * Writes a run's inputs as compact checksummed text and reads them back, accepting only values
 * within fixed limits. Encoding and decoding must go through the fields in the same order, as
 * nothing in the bytes names them. Decoding checks length, wrapping, checksum and version before
 * it reads any other field, then the header, then the touches. Any change of layout has to be made
 * on both sides together with the version.
 */
#include "services/GhostRecord.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "services/Base64Text.h"

namespace {

constexpr char MARK = 'G';
constexpr float MIN_FRAME_TIME = 0.001f;
constexpr float MAX_FRAME_TIME = 0.1f;
constexpr float MIN_TIME_SCALE = 0.1f;
constexpr float MAX_TIME_SCALE = 4.0f;
constexpr uint64_t FLAG_ONE_SWITCH_JET = 1;

// Copies the bits instead of converting the number, so the frame time and play speed come back
// exactly as they were.
uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t checksum(const std::string& bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

// Puts out seven bits at a time, lowest first, with the high bit set on every byte but the last:
// 300 becomes 0xAC 0x02. The loop tests at its end so that zero still takes one byte.
void putNumber(std::string& out, uint64_t value) {
    do {
        const auto low = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
        out.push_back(static_cast<char>(value ? low | 0x80 : low));
    } while (value);
}

// Writes the lowest byte first by shifting, so the text does not depend on the machine's byte
// order.
void putWord(std::string& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((word >> shift) & 0xff));
}

// Reads the payload front to back; every read fails once the bytes run out.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}
    // Undoes putNumber and also refuses a value above `max`, so callers get numbers already in
    // range. It gives up after ten bytes, when a 64-bit value has no room for more.
    bool number(uint64_t& value, uint64_t max) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return false;
            const auto byte = static_cast<unsigned char>(bytes[at++]);
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return value <= max;
        }
        return false;
    }
    bool word(uint32_t& value) {
        // `at` never passes the size, so this subtraction cannot wrap.
        if (bytes.size() - at < 4) return false;
        value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at++])) << shift;
        return true;
    }
    size_t position() const { return at; }

private:
    // Only a reference is held, so the string must outlive the reader.
    const std::string& bytes;
    size_t at = 0;
};

}  // namespace

std::string GhostRecord::encode() const {
    std::string bytes;
    bytes.push_back(static_cast<char>(VERSION));
    putNumber(bytes, static_cast<uint64_t>(score < 0 ? 0 : score));
    putWord(bytes, course);
    putWord(bytes, bitsOf(frameTime));
    putWord(bytes, bitsOf(timeScale));
    putNumber(bytes, oneSwitchJet ? FLAG_ONE_SWITCH_JET : 0);
    putNumber(bytes, startStep);
    putNumber(bytes, touches.size());
    uint32_t previous = startStep;
    for (const Touch& touch : touches) {
        // Steps must not decrease or start below startStep, because the difference is unsigned.
        // With a start at step 100, a press at 100 is stored as 0 and a release at 130 as 30 * 2 +
        // 1 = 61.
        putNumber(bytes, (static_cast<uint64_t>(touch.step - previous) << 1) | (touch.released ? 1u : 0u));
        previous = touch.step;
    }
    // The sum is computed before its own four bytes are appended, so it covers everything ahead of
    // it.
    putWord(bytes, checksum(bytes));
    return std::string(1, MARK) + Base64Text::encode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool GhostRecord::decode(const std::string& text, GhostRecord& out, std::string& error) {
    if (text.size() > MAX_TEXT) {
        error =
            "the record is " + std::to_string(text.size()) + " characters long, more than " + std::to_string(MAX_TEXT);
        return false;
    }
    std::vector<uint8_t> decoded;
    // Five bytes are the least possible, one for the version and four for the checksum; this also
    // makes body[0] below valid.
    if (text.empty() || text[0] != MARK || !Base64Text::decode(text.substr(1), decoded) || decoded.size() < 5) {
        error = "the record is not a ghost record";
        return false;
    }
    const std::string bytes(decoded.begin(), decoded.end());
    const std::string body = bytes.substr(0, bytes.size() - 4);
    uint32_t stored = 0;
    const std::string sumBytes = bytes.substr(body.size());
    Reader(sumBytes).word(stored);
    // Compared before the version, so that a version error means an intact record of another
    // format and not a damaged one.
    if (stored != checksum(body)) {
        error = "the record fails its checksum";
        return false;
    }
    if (static_cast<unsigned char>(body[0]) != VERSION) {
        error = "the record has version " + std::to_string(static_cast<unsigned char>(body[0])) + ", expected " +
                std::to_string(VERSION);
        return false;
    }
    Reader reader(body);
    uint64_t version = 0, score = 0, flags = 0, start = 0, count = 0;
    uint32_t course = 0, timeBits = 0, scaleBits = 0;
    // The version is read again just to move past it. The limit on the flags refuses unknown
    // option bits, and the one on the count bounds the reserve below.
    if (!reader.number(version, 255) || !reader.number(score, 10000) || !reader.word(course) ||
        !reader.word(timeBits) || !reader.word(scaleBits) || !reader.number(flags, FLAG_ONE_SWITCH_JET) ||
        !reader.number(start, MAX_STEPS) || !reader.number(count, MAX_TOUCHES)) {
        error = "the record's header is cut short or out of range";
        return false;
    }
    GhostRecord record;
    record.score = static_cast<int64_t>(score);
    record.course = course;
    record.frameTime = floatOf(timeBits);
    record.timeScale = floatOf(scaleBits);
    record.oneSwitchJet = (flags & FLAG_ONE_SWITCH_JET) != 0;
    // NaN fails both range comparisons and would slip through without the isfinite test.
    if (!std::isfinite(record.frameTime) || record.frameTime < MIN_FRAME_TIME || record.frameTime > MAX_FRAME_TIME) {
        error = "the record's frame time is out of range";
        return false;
    }
    if (!std::isfinite(record.timeScale) || record.timeScale < MIN_TIME_SCALE || record.timeScale > MAX_TIME_SCALE) {
        error = "the record's play speed is out of range";
        return false;
    }
    record.startStep = static_cast<uint32_t>(start);
    record.touches.reserve(static_cast<size_t>(count));
    uint64_t step = start;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t packed = 0;
        if (!reader.number(packed, uint64_t{MAX_STEPS} * 2 + 1)) {
            error = "touch " + std::to_string(i + 1) + " of the record is cut short or out of range";
            return false;
        }
        step += packed >> 1;
        // Tested at each touch, so the sum stays small and the narrowing to 32 bits below loses
        // nothing.
        if (step > MAX_STEPS) {
            error = "the record's touches run past " + std::to_string(MAX_STEPS) + " steps";
            return false;
        }
        record.touches.push_back(Touch{static_cast<uint32_t>(step), (packed & 1) != 0});
    }
    if (reader.position() != body.size()) {
        error = "the record has " + std::to_string(body.size() - reader.position()) + " bytes after its touches";
        return false;
    }
    // `out` is assigned only here, so a refused record leaves the caller's one untouched.
    out = std::move(record);
    return true;
}
