#include "desktop/ScriptParser.h"

#include <engine/FileUtils.h>
#include <engine/NumberText.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Words are separated by the C locale's white space, as a stream reads them; splitting by hand
// keeps the program from starting the standard library's locale and stream machinery (and
// mapping its pages) for one script.
constexpr const char* WHITE_SPACE = " \t\n\v\f\r";

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(WHITE_SPACE);
    while (at != std::string::npos) {
        const size_t end = line.find_first_of(WHITE_SPACE, at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(WHITE_SPACE, end);
    }
    return words;
}

// Plain decimal digits only, so "1e9", "0x10" and "+5" are not frame numbers.
bool parseFrame(const std::string& word, unsigned& out) {
    // The length test comes before the loop: nine digits are at most 999999999, which fits even a
    // 32-bit unsigned long, so the sum below cannot overflow. Leading zeros count towards the
    // nine.
    if (word.empty() || word.size() > 9) return false;
    unsigned long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    // Still needed after the length test, since 100000001 has nine digits too.
    if (value > ScriptParser::MAX_FRAME) return false;
    out = static_cast<unsigned>(value);
    return true;
}

// [+-] digits [. digits] [e [+-] digits], or [+-] . digits: no hexadecimal, infinities or NaNs.
bool isDecimal(const std::string& word) {
    // The index moves past each part of the number in turn, and the word is a number only if it
    // ends exactly at the word's end, so "12px" stops at 2 and is refused.
    size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    size_t digits = 0;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++exponentDigits;
        // An exponent mark needs a digit after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0) return false;
    }
    return i == word.size();
}

// The form is checked before the conversion and the size while the value is still a double, before
// it is narrowed to float. "1e5" is exactly MAX_COORDINATE and passes; "100001" is refused. On
// failure the output keeps its old value.
bool parseCoordinate(const std::string& word, float& out) {
    if (!isDecimal(word)) return false;
    double value = 0.0;
    if (engine::scanReal(word, value).outOfRange || !std::isfinite(value) ||
        std::fabs(value) > ScriptParser::MAX_COORDINATE)
        return false;
    out = static_cast<float>(value);
    return true;
}

// Something must precede the extension, so ".png" alone is refused. Case does not matter: "A.PNG"
// passes.
bool endsWithPng(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == ".png";
}

// Ties a script word to the event it makes and to the exact number of words that must follow it.
struct Command {
    const char* name;
    ScriptEvent::Kind kind;
    int arguments;  // 2 for a point, 1 for a file, 0 for none
};

// "tap" shares its kind with "down"; parseLine tells them apart by name and adds the matching Up
// itself.
constexpr Command COMMANDS[] = {
    {"tap", ScriptEvent::Kind::Down, 2},
    {"down", ScriptEvent::Kind::Down, 2},
    {"move", ScriptEvent::Kind::Move, 2},
    {"up", ScriptEvent::Kind::Up, 2},
    {"back", ScriptEvent::Kind::Back, 0},
    {"background", ScriptEvent::Kind::Background, 0},
    {"foreground", ScriptEvent::Kind::Foreground, 0},
    {"shot", ScriptEvent::Kind::Shot, 1},
    {"quit", ScriptEvent::Kind::Quit, 0},
};

// Wording for the error message; a new argument count in the table needs a case here, or it reads
// "nothing".
const char* argumentsText(int count) {
    switch (count) {
        case 2:
            return "X Y";
        case 1:
            return "a FILE.png";
        default:
            return "nothing";
    }
}

// Parses one line with content; false with the reason.
bool parseLine(const std::vector<std::string>& words, int lineNumber, std::vector<ScriptEvent>& events,
               std::string& reason) {
    ScriptEvent event;
    event.line = lineNumber;
    // The first word exists because parse skips lines without words.
    if (!parseFrame(words[0], event.frame)) {
        reason = "\"" + words[0] + "\" is not a frame number from 0 to " + std::to_string(ScriptParser::MAX_FRAME);
        return false;
    }
    if (words.size() < 2) {
        reason = "a command must follow the frame number";
        return false;
    }
    const Command* command = nullptr;
    for (const Command& candidate : COMMANDS) {
        if (words[1] == candidate.name) command = &candidate;
    }
    if (!command) {
        reason = "unknown command \"" + words[1] + "\"";
        return false;
    }
    // At least two words are certain here, so the unsigned subtraction cannot wrap. "5 tap 10"
    // leaves one word where two are needed.
    const size_t given = words.size() - 2;
    if (given != static_cast<size_t>(command->arguments)) {
        reason = std::string("\"") + command->name + "\" takes " + argumentsText(command->arguments) + ", " +
                 std::to_string(given) + " word" + (given == 1 ? "" : "s") + " given";
        return false;
    }
    event.kind = command->kind;
    if (command->arguments == 2) {
        for (int axis = 0; axis < 2; ++axis) {
            const std::string& word = words[2 + static_cast<size_t>(axis)];
            float& value = axis == 0 ? event.point.x : event.point.y;
            if (!parseCoordinate(word, value)) {
                reason = "\"" + word + "\" is not a coordinate (a decimal number of design points)";
                return false;
            }
        }
    } else if (command->arguments == 1) {
        if (!endsWithPng(words[2])) {
            reason = "\"" + words[2] + "\" is not a .png file name";
            return false;
        }
        event.file = words[2];
    }
    events.push_back(event);
    // The release copies the point and line number of the press: a tap at frame 10 gives Down at
    // 10 and Up at 11.
    if (std::strcmp(command->name, "tap") == 0) {
        ScriptEvent release = event;
        release.kind = ScriptEvent::Kind::Up;
        release.frame = event.frame + 1;
        events.push_back(release);
    }
    return true;
}

}  // namespace

bool ScriptParser::parse(const std::string& text, std::vector<ScriptEvent>& events, ScriptError& error) {
    std::vector<ScriptEvent> parsed;
    int lineNumber = 0;
    unsigned lastFrame = 0;
    // Lines end at '\n'; a last line without one still counts, and nothing follows a final '\n'.
    for (size_t at = 0; at < text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (line.size() > MAX_LINE_BYTES) {
            error = {lineNumber, "the line is longer than " + std::to_string(MAX_LINE_BYTES) + " bytes"};
            return false;
        }
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        std::string reason;
        if (!parseLine(words, lineNumber, parsed, reason)) {
            error = {lineNumber, reason};
            return false;
        }
        if (parsed.size() > MAX_EVENTS) {
            error = {lineNumber, "the script has more than " + std::to_string(MAX_EVENTS) + " events"};
            return false;
        }
        // parseLine accepted words[0] as a frame number.
        unsigned frame = 0;
        parseFrame(words[0], frame);
        if (frame < lastFrame) {
            error = {lineNumber, "frame " + std::to_string(frame) + " is before frame " + std::to_string(lastFrame) +
                                     " of an earlier line"};
            return false;
        }
        lastFrame = frame;
    }
    // A tap's release (at the next frame) was added before the lines that follow the tap for the
    // tap's own frame; the stable sort moves it behind them and keeps the file order otherwise.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events = std::move(parsed);
    return true;
}

bool ScriptParser::load(const std::string& path, std::vector<ScriptEvent>& events, ScriptError& error) {
    // The engine's reader opens without waiting on a FIFO and refuses anything but a regular file.
    std::vector<uint8_t> bytes;
    std::string reason;
    // The size limit goes to the reader, so an oversized script is refused here, before any
    // parsing.
    if (!engine::FileUtils::readFileAtPath(path, bytes, &reason, MAX_SCRIPT_BYTES)) {
        error = {0, "cannot read the script: " + reason};
        return false;
    }
    return parse(std::string(bytes.begin(), bytes.end()), events, error);
}
