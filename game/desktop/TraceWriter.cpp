/*
 * Formats game activity as JSON lines and appends them to a file. The static line makers only
 * build text, and the write methods pass their result to writeLine, the one place that prints. A
 * failed write does not interrupt the caller: the first error is remembered until close reports
 * it, so close must be called to learn whether the trace is complete.
 */
#include "desktop/TraceWriter.h"

#include <engine/Events.h>
#include <engine/Scene.h>
#include <cxxabi.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "host/HostInterface.h"

namespace {

// JSON has no infinities or NaNs; such a number is written as null.
std::string number(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Nine significant digits are enough to get the same float back when the text is read. The
    // longest results, such as "-1.17549435e-38", fit the buffer easily.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Compares the characters, not the addresses, of the two names.
bool nameIs(const std::string& name, const char* constant) { return name == constant; }

// The demangler returns memory from malloc, hence the release with free. If it fails, the raw type
// name is used. Only the part after the last "::" is kept, so "engine::Scene" gives "Scene".
std::string demangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    std::string name = status == 0 && readable ? readable.get() : type.name();
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace

// Closes without reporting errors; call close first when the result matters.
TraceWriter::~TraceWriter() {
    if (file_) std::fclose(file_);
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    // The new file is opened before the old one is closed, so a failure leaves the current trace
    // in use.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    if (file_) std::fclose(file_);
    file_ = file;
    writeError_ = 0;
    return true;
}

bool TraceWriter::close(std::string* error) {
    if (!file_) return true;
    // Output is buffered, so a full disk may show only at the flush or the close. Both are
    // checked, and an earlier error is kept over a later one.
    if (std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
    if (std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
    // Cleared even after a failed close, since the stream is gone either way and the destructor
    // must not close it again.
    file_ = nullptr;
    if (writeError_ == 0) return true;
    if (error) *error = std::strerror(writeError_);
    return false;
}

void TraceWriter::writeLine(const std::string& line) {
    if (!file_) return;
    if (std::fprintf(file_, "%s\n", line.c_str()) < 0 && writeError_ == 0) writeError_ = errno;
}

void TraceWriter::writeEvent(unsigned frame, const engine::EventCustom& event) { writeLine(eventLine(frame, event)); }

void TraceWriter::writeScene(unsigned frame, const std::string& sceneName) { writeLine(sceneLine(frame, sceneName)); }

void TraceWriter::writeRunFrame(unsigned frame, int status, const engine::Vec2& position, int64_t score) {
    writeLine(runFrameLine(frame, status, position, score));
}

std::string TraceWriter::eventLine(unsigned frame, const engine::EventCustom& event) {
    const std::string& name = event.getEventName();
    std::string line = "{\"frame\":" + std::to_string(frame) + ",\"event\":" + jsonQuoted(name);
    // The payload is an untyped pointer, so the name alone decides which reader may be used. A new
    // event with a payload needs its name added to the right branch; otherwise its line holds just
    // frame and name.
    if (nameIs(name, GameEvents::SCORE) || nameIs(name, GameEvents::HELP_KICK) || nameIs(name, GameEvents::HELP_JET)) {
        int value = 0;
        if (GameEvents::readInt(&event, value)) line += ",\"value\":" + std::to_string(value);
    } else if (nameIs(name, GameEvents::GAME_END)) {
        bool value = false;
        if (GameEvents::readBool(&event, value)) line += std::string(",\"value\":") + (value ? "true" : "false");
    } else if (nameIs(name, GameEvents::TOUCH_BEGAN) || nameIs(name, GameEvents::TOUCH_MOVED) ||
               nameIs(name, GameEvents::TOUCH_ENDED)) {
        engine::Vec2 point;
        if (GameEvents::readPoint(&event, point)) line += ",\"x\":" + number(point.x) + ",\"y\":" + number(point.y);
    }
    return line + "}";
}

std::string TraceWriter::sceneLine(unsigned frame, const std::string& sceneName) {
    return "{\"frame\":" + std::to_string(frame) + ",\"scene\":" + jsonQuoted(sceneName) + "}";
}

std::string TraceWriter::runFrameLine(unsigned frame, int status, const engine::Vec2& position, int64_t score) {
    return "{\"frame\":" + std::to_string(frame) + ",\"status\":" + jsonQuoted(statusName(status)) +
           ",\"x\":" + number(position.x) + ",\"y\":" + number(position.y) + ",\"score\":" + std::to_string(score) +
           "}";
}

const char* TraceWriter::statusName(int status) {
    switch (status) {
        case GamePlayer::Stay:
            return "Stay";
        case GamePlayer::Run:
            return "Run";
        case GamePlayer::Fall:
            return "Fall";
        case GamePlayer::Jump:
            return "Jump";
        case GamePlayer::DoubleJump:
            return "DoubleJump";
        case GamePlayer::Kick:
            return "Kick";
        case GamePlayer::Jet:
            return "Jet";
        case GamePlayer::Die:
            return "Die";
        default:
            return "Unknown";
    }
}

std::string TraceWriter::sceneName(const engine::Scene* scene) {
    if (!scene) return "";
    // Matches only the plain base class; a scene of a derived class is named after itself below.
    if (typeid(*scene) == typeid(engine::Scene)) {
        const auto& children = scene->getChildren();
        return children.empty() ? std::string("Scene") : demangledName(typeid(*children.front()));
    }
    return demangledName(typeid(*scene));
}
