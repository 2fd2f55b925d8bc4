/*
 * Turns a practice log into compact base64 text for the store and back. The writing side cuts the
 * log at a checkpoint, packs it as a header, frame-time runs, inputs and checkpoints, and gives up
 * late checkpoints until the text fits. The reading side takes the same fields in the same order,
 * checks each against its limits and fills a separate log, which replaces the caller's only when
 * everything has passed. Nothing in the bytes names a field, so writer and reader have to change
 * together, and the version with them.
 */
#include "play/PracticeRecord.h"

#include <engine/Log.h>
#include <engine/UserDefault.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/Base64Text.h"
#include "services/PlayRecords.h"

namespace {

constexpr char MAGIC[3] = {'V', 'P', 'R'};
// Scores are progress through the course; anything far outside it is not a score of ours.
constexpr int64_t SCORE_LIMIT = 1000000000;
// A frame of a practice run never takes this long: the loop runs fixed steps of a 60th.
constexpr float LONGEST_FRAME = 1.0f;

class Writer {
public:
    void byte(uint8_t value) { bytes.push_back(value); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Most counts and frame gaps are small, so they take a byte or two.
    void number(uint64_t value) {
        for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<uint8_t>(value | 0x80));
        bytes.push_back(static_cast<uint8_t>(value));
    }
    void signedNumber(int64_t value) {
        // Folds the sign into the lowest bit, so small negative numbers stay short: 0, -1, 1, -2
        // become 0, 1, 2, 3.
        number((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void real(float value) {
        uint32_t bits = 0;
        // The exact bits are kept, since a replay with rounded frame times would drift from the
        // recorded run. Shifting them out low byte first makes the order independent of the
        // machine.
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    std::vector<uint8_t> bytes;
};

// Reads the record's fields; the first failure names what was wrong and stops every later read.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}

    bool fail(const char* what) {
        if (error.empty()) error = what;
        return false;
    }
    bool ok() const { return error.empty(); }
    bool atEnd() const { return at == bytes.size(); }

    uint8_t byte(const char* what) {
        if (!ok()) return 0;
        if (at >= bytes.size()) return fail("too short"), 0;
        return bytes[at++];
    }
    // A number no larger than `limit`.
    uint64_t number(uint64_t limit, const char* what) {
        uint64_t value = 0;
        for (int shift = 0; ok(); shift += 7) {
            // Ten bytes cover 64 bits. An eleventh would shift by 70, which is undefined for a
            // 64-bit value.
            if (shift > 63) return fail(what), 0;
            const uint8_t part = byte(what);
            value |= uint64_t{part & 0x7fu} << shift;
            if (!(part & 0x80)) break;
        }
        // A failed read gives 0, so a count that could not be read makes the caller's loop run no
        // times.
        if (ok() && value > limit) return fail(what), 0;
        return ok() ? value : 0;
    }
    int64_t signedNumber(int64_t limit, const char* what) {
        const uint64_t raw = number(UINT64_MAX, what);
        // Undoes the folding of Writer::signedNumber: 3 gives 1 ^ -1, which is -2.
        const int64_t value = static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
        if (ok() && (value > limit || value < -limit)) return fail(what), 0;
        return ok() ? value : 0;
    }
    float real(const char* what) {
        uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) bits |= uint32_t{byte(what)} << shift;
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN has to be refused here: it compares false with everything, so it would slip through
        // range checks such as decode's on the frame time.
        if (ok() && !std::isfinite(value)) return fail(what), 0.0f;
        return value;
    }

    std::string error;

private:
    // A reference, not a copy: the vector must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

// The record of the log up to checkpoint `last` (an index into its checkpoints).
std::vector<uint8_t> recordBytes(const PracticeLog& log, int stage, size_t last) {
    const std::vector<PracticeLog::Checkpoint>& checkpoints = log.getCheckpoints();
    // Frames after the checkpoint are left out, because practice restarts at checkpoints and would
    // never replay them.
    const uint32_t frames = checkpoints[last].frame;
    Writer out;
    for (char c : MAGIC) out.byte(static_cast<uint8_t>(c));
    out.byte(PracticeRecord::VERSION);
    out.number(static_cast<uint64_t>(stage));
    out.signedNumber(log.getFurthest());
    out.number(frames);

    // Frame times come in long runs of one value (the fixed step): kept as (count, time) pairs.
    std::vector<std::pair<uint32_t, float>> runs;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const float time = log.frameTime(frame);
        // Compares bits rather than values, so a run merges only times that are exactly alike. 600
        // equal frames take 6 bytes, two for the count and four for the time, instead of 2400.
        if (!runs.empty() && std::memcmp(&runs.back().second, &time, sizeof time) == 0)
            ++runs.back().first;
        else
            runs.emplace_back(1, time);
    }
    out.number(runs.size());
    for (const auto& [count, time] : runs) {
        out.number(count);
        out.real(time);
    }

    size_t kept = 0;
    // The count precedes the entries, so this test must match the one that skips entries in the
    // loop below, or the reader would lose its place.
    for (const PracticeLog::Entry& entry : log.inputs()) kept += entry.frame < frames;
    out.number(kept);
    uint32_t previous = 0;
    for (const PracticeLog::Entry& entry : log.inputs()) {
        if (entry.frame >= frames) continue;
        // Inputs are logged in frame order, so the gap is never negative: frames 100, 103, 103 are
        // written as 100, 3, 0.
        out.number(entry.frame - previous);
        previous = entry.frame;
        out.byte(static_cast<uint8_t>(entry.input));
        out.real(entry.point.x);
        out.real(entry.point.y);
    }

    // The start of section 1 is every log's first checkpoint and is not written.
    out.number(last);
    previous = 0;
    for (size_t i = 1; i <= last; ++i) {
        out.number(static_cast<uint64_t>(checkpoints[i].section));
        out.number(checkpoints[i].frame - previous);
        previous = checkpoints[i].frame;
        out.signedNumber(checkpoints[i].score);
    }
    return out.bytes;
}

}  // namespace

std::string PracticeRecord::encode(const PracticeLog& log, int stage) {
    const std::vector<PracticeLog::Checkpoint>& checkpoints = log.getCheckpoints();
    // Index 0 is the start, so size minus one is both the last index and the number of checkpoints
    // to write.
    size_t last = std::min(checkpoints.size() - 1, MAX_CHECKPOINTS);
    // The latest checkpoints go first when the record would not fit.
    for (; last > 0; --last) {
        // Dropping a checkpoint also drops the frames and inputs that led to it, so each try is a
        // complete, shorter record.
        std::string text = Base64Text::encode(recordBytes(log, stage, last));
        if (text.size() <= MAX_TEXT) return text;
    }
    // Reached when the log holds only the start, or when even its first later checkpoint does not
    // fit.
    return std::string();
}

// On failure `error` says why and `log` is left as it was.
bool PracticeRecord::decode(const std::string& text, int stage, PracticeLog& log, std::string& error) {
    if (text.size() > MAX_TEXT) {
        error = "longer than " + std::to_string(MAX_TEXT) + " characters";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!Base64Text::decode(text, bytes)) {
        error = "not base64 text";
        return false;
    }
    Reader in(bytes);
    for (char c : MAGIC)
        if (in.byte("too short") != static_cast<uint8_t>(c)) in.fail("not a practice record");
    if (in.byte("too short") != VERSION) in.fail("a record version this game does not read");
    if (in.number(UINT32_MAX, "a bad stage") != static_cast<uint64_t>(stage)) in.fail("the record of another stage");
    const int64_t furthest = in.signedNumber(SCORE_LIMIT, "a bad furthest progress");
    const auto frames = static_cast<uint32_t>(in.number(PracticeLog::MAX_FRAMES, "too many frames"));

    PracticeLog read;
    const uint64_t runs = in.number(frames, "too many frame-time runs");
    for (uint64_t run = 0; run < runs && in.ok(); ++run) {
        // The limit is what is still missing: with 90 of 100 frames read, a run may add at most
        // 10.
        const uint64_t count = in.number(frames - read.frameCount(), "frame-time runs longer than the frames");
        const float time = in.real("a bad frame time");
        if (in.ok() && (count == 0 || time <= 0.0f || time > LONGEST_FRAME)) in.fail("a bad frame time");
        for (uint64_t i = 0; i < count && in.ok(); ++i) read.addFrame(time);
    }
    if (in.ok() && read.frameCount() != frames) in.fail("frame-time runs shorter than the frames");

    // Inputs are filed under the frame they came before: added while the log has that many frames.
    std::vector<PracticeLog::Entry> entries;
    // Bounds the list before it is filled, at eight inputs a frame and eight more: 808 for 100
    // frames.
    const uint64_t inputs = in.number(frames * uint64_t{8} + 8, "too many inputs");
    uint64_t frame = 0;
    for (uint64_t i = 0; i < inputs && in.ok(); ++i) {
        // Gaps add up to the absolute frame. The sum is 64 bits wide and the loop stops once it
        // reaches `frames`, so it cannot wrap.
        frame += in.number(frames, "a bad input frame");
        const uint8_t kind = in.byte("too short");
        PracticeLog::Entry entry;
        entry.point.x = in.real("a bad input point");
        entry.point.y = in.real("a bad input point");
        if (in.ok() && frame >= frames) in.fail("an input after the last checkpoint");
        // Ended is the highest input kind; one added after it would be refused until this bound
        // moves.
        if (in.ok() && kind > static_cast<uint8_t>(PracticeLog::Input::Ended)) in.fail("an unknown input");
        entry.frame = static_cast<uint32_t>(frame);
        entry.input = static_cast<PracticeLog::Input>(kind);
        entries.push_back(entry);
    }

    std::vector<PracticeLog::Checkpoint> checkpoints;
    const uint64_t count = in.number(MAX_CHECKPOINTS, "too many checkpoints");
    if (in.ok() && count == 0) in.fail("no checkpoint past the start");
    frame = 0;
    // The unwritten start counts as section 1, so the first stored checkpoint must be section 2 or
    // later.
    int section = 1;
    for (uint64_t i = 0; i < count && in.ok(); ++i) {
        const auto next = static_cast<int>(in.number(MAX_CHECKPOINTS + 1, "a bad checkpoint section"));
        frame += in.number(frames, "a bad checkpoint frame");
        const int64_t score = in.signedNumber(SCORE_LIMIT, "a bad checkpoint score");
        if (in.ok() && next <= section) in.fail("checkpoints out of order");
        if (in.ok() && frame > frames) in.fail("a checkpoint after the last frame");
        section = next;
        checkpoints.push_back(PracticeLog::Checkpoint{next, static_cast<uint32_t>(frame), score});
    }
    // recordBytes ends the frames at its last checkpoint, so the two must agree exactly.
    if (in.ok() && frame != frames) in.fail("frames beyond the last checkpoint");
    if (in.ok() && !in.atEnd()) in.fail("bytes after the record");
    if (!in.ok()) {
        error = in.error;
        return false;
    }

    read.restore(entries, checkpoints, furthest);
    log = std::move(read);
    return true;
}

// `log` is always replaced, by the stored run or by a fresh one. No record counts as success; only
// an unreadable one gives false.
bool PracticeRecord::load(int stage, PracticeLog& log) {
    const std::string text = PlayRecords::getPracticeRecord(stage);
    std::string error;
    if (text.empty()) {
        log.clear();
        return true;
    }
    if (decode(text, stage, log, error)) return true;
    log.clear();
    ENGINE_LOG_ERROR("PRACTICE", "%s: %s: %s; practice starts at the start",
                     engine::UserDefault::getInstance()->getPath().c_str(),
                     PlayRecords::practiceRecordKey(stage).c_str(), error.c_str());
    return false;
}

void PracticeRecord::save(int stage, const PracticeLog& log) {
    const std::string text = encode(log, stage);
    // With nothing to encode, the record already in the store stays.
    if (!text.empty()) PlayRecords::setPracticeRecord(stage, text);
}
