#include "services/GhostRecord.h"

#include <cmath>
#include <cstring>

namespace {

constexpr char MARK = 'G';
constexpr const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr float MIN_FRAME_TIME = 0.001f;
constexpr float MAX_FRAME_TIME = 0.1f;

uint32_t checksum(const std::string& bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

void putNumber(std::string& out, uint64_t value) {
    do {
        const auto low = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
        out.push_back(static_cast<char>(value ? low | 0x80 : low));
    } while (value);
}

void putWord(std::string& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((word >> shift) & 0xff));
}

std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(ALPHABET[(group >> 18) & 63]);
        out.push_back(ALPHABET[(group >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? ALPHABET[(group >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? ALPHABET[group & 63] : '=');
    }
    return out;
}

bool fromBase64(const std::string& text, size_t from, std::string& out) {
    if ((text.size() - from) % 4 != 0) return false;
    for (size_t i = from; i < text.size(); i += 4) {
        uint32_t group = 0;
        int padding = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            uint32_t digit = 0;
            // Padding only closes the last group.
            if (c == '=' && k >= 2 && i + 4 == text.size()) {
                ++padding;
            } else {
                const char* at = c ? std::strchr(ALPHABET, c) : nullptr;
                if (!at || padding) return false;
                digit = static_cast<uint32_t>(at - ALPHABET);
            }
            group = (group << 6) | digit;
        }
        out.push_back(static_cast<char>((group >> 16) & 0xff));
        if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
    }
    return true;
}

// Reads the payload front to back; every read fails once the bytes run out.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}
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
        if (bytes.size() - at < 4) return false;
        value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at++])) << shift;
        return true;
    }
    size_t position() const { return at; }

private:
    const std::string& bytes;
    size_t at = 0;
};

}  // namespace

std::string GhostRecord::encode() const {
    std::string bytes;
    bytes.push_back(static_cast<char>(VERSION));
    putNumber(bytes, static_cast<uint64_t>(score < 0 ? 0 : score));
    uint32_t timeBits = 0;
    std::memcpy(&timeBits, &frameTime, sizeof timeBits);
    putWord(bytes, timeBits);
    putNumber(bytes, startStep);
    putNumber(bytes, touches.size());
    uint32_t previous = startStep;
    for (const Touch& touch : touches) {
        putNumber(bytes, (static_cast<uint64_t>(touch.step - previous) << 1) | (touch.released ? 1u : 0u));
        previous = touch.step;
    }
    putWord(bytes, checksum(bytes));
    return std::string(1, MARK) + toBase64(bytes);
}

bool GhostRecord::decode(const std::string& text, GhostRecord& out, std::string& error) {
    if (text.size() > MAX_TEXT) {
        error =
            "the record is " + std::to_string(text.size()) + " characters long, more than " + std::to_string(MAX_TEXT);
        return false;
    }
    std::string bytes;
    if (text.empty() || text[0] != MARK || !fromBase64(text, 1, bytes) || bytes.size() < 5) {
        error = "the record is not a ghost record";
        return false;
    }
    const std::string body = bytes.substr(0, bytes.size() - 4);
    uint32_t stored = 0;
    const std::string sumBytes = bytes.substr(body.size());
    Reader(sumBytes).word(stored);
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
    uint64_t version = 0, score = 0, start = 0, count = 0;
    uint32_t timeBits = 0;
    if (!reader.number(version, 255) || !reader.number(score, 10000) || !reader.word(timeBits) ||
        !reader.number(start, MAX_STEPS) || !reader.number(count, MAX_TOUCHES)) {
        error = "the record's header is cut short or out of range";
        return false;
    }
    GhostRecord record;
    record.score = static_cast<int64_t>(score);
    std::memcpy(&record.frameTime, &timeBits, sizeof timeBits);
    if (!std::isfinite(record.frameTime) || record.frameTime < MIN_FRAME_TIME || record.frameTime > MAX_FRAME_TIME) {
        error = "the record's frame time is out of range";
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
    out = std::move(record);
    return true;
}
