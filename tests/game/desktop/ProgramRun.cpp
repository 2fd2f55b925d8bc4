/*
 * Drives the program through the shell and turns the text it leaves behind into values that tests
 * can compare. runProgram blocks until the command ends, so the logs are complete when the readers
 * open them. Host log lines must match one whole-line pattern, while trace lines are searched key
 * by key, an absent key giving "" or 0. A file that cannot be opened reads as empty, not as an
 * error.
 */
#include "ProgramRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace apptest {

namespace {

// Within single quotes the shell expands nothing, so only a quote needs care: it closes the
// string, adds an escaped quote and reopens it, turning it's into 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// Compiling a pattern costs far more than matching it: one per key serves every line.
const std::regex& fieldPattern(const std::string& key) {
    static std::map<std::string, std::regex> patterns;
    auto found = patterns.find(key);
    // The key enters the pattern unescaped, so it must hold no regex metacharacters. The returned
    // reference stays valid because std::map never moves its elements on insertion.
    if (found == patterns.end())
        found = patterns.emplace(key, std::regex("\"" + key + "\":(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}]+)")).first;
    return found->second;
}

// Takes the first match of the key: "x":12.5, gives 12.5. Escapes inside a string stay as written.
std::string field(const std::string& line, const std::string& key) {
    const std::regex& pattern = fieldPattern(key);
    std::smatch match;
    if (!std::regex_search(line, match, pattern)) return "";
    std::string value = match[1].str();
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

ProgramResult runProgram(const std::string& folder, const std::vector<std::string>& args,
                         const std::string& envPrefix) {
    // envPrefix is left unquoted so that the shell splits it into words.
    std::string command = "cd " + quoted(folder) + " && " + envPrefix + " " + quoted(VORNACK_PROGRAM);
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " >program.out 2>program.err";
    ProgramResult result;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be unpacked.
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(folder + "/program.out");
    result.err = readText(folder + "/program.err");
    return result;
}

std::vector<HostLine> readHostLog(const std::string& path) {
    static const std::regex pattern(R"re(^\{"frame":(\d+),"call":"([A-Za-z]+)","args":\[(.*)\]\}$)re");
    std::vector<HostLine> out;
    for (const std::string& line : lines(path)) {
        std::smatch match;
        if (!std::regex_match(line, match, pattern)) {
            // Kept as an entry, so a malformed line shows up in comparisons instead of vanishing.
            out.push_back({0, "<bad line> " + line, ""});
            continue;
        }
        out.push_back({static_cast<unsigned>(std::stoul(match[1].str())), match[2].str(), match[3].str()});
    }
    return out;
}

std::vector<std::string> describe(const std::vector<HostLine>& log) {
    std::vector<std::string> out;
    for (const HostLine& line : log) out.push_back(line.args.empty() ? line.call : line.call + " " + line.args);
    return out;
}

std::vector<int> screenCodes(const std::vector<HostLine>& log) {
    std::vector<int> codes;
    // stoi reads the leading number, 43 from "43,1", and throws when there is none.
    for (const HostLine& line : log)
        if (line.call == "onSceneEnter") codes.push_back(std::stoi(line.args));
    return codes;
}

// The result points into log, which must outlive it. Empty args match any arguments.
const HostLine* findCall(const std::vector<HostLine>& log, const std::string& call, const std::string& args,
                         unsigned fromFrame) {
    for (const HostLine& line : log) {
        if (line.frame >= fromFrame && line.call == call && (args.empty() || line.args == args)) return &line;
    }
    return nullptr;
}

std::vector<TraceLine> readTrace(const std::string& path) {
    std::vector<TraceLine> out;
    for (const std::string& text : lines(path)) {
        TraceLine line;
        // strtoul turns "" into 0, where std::stoul would throw.
        line.frame = static_cast<unsigned>(std::strtoul(field(text, "frame").c_str(), nullptr, 10));
        line.scene = field(text, "scene");
        line.event = field(text, "event");
        line.value = field(text, "value");
        line.status = field(text, "status");
        line.x = std::strtod(field(text, "x").c_str(), nullptr);
        line.y = std::strtod(field(text, "y").c_str(), nullptr);
        line.score = std::strtoll(field(text, "score").c_str(), nullptr, 10);
        out.push_back(line);
    }
    return out;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// caller goes on.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::pair<int, int> pngSize(const std::string& path) {
    const std::string data = readText(path);
    // 24 bytes reach just past the height: width is at offset 16, height at 20.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        // Without the unsigned casts, a byte of 0x80 or more could sign-extend and spoil the
        // higher bits. Bytes 00 00 02 80 give 640.
        return (static_cast<unsigned char>(data[at]) << 24) | (static_cast<unsigned char>(data[at + 1]) << 16) |
               (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
    };
    return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

}  // namespace apptest
