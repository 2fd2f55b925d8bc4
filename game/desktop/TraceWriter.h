// The program's trace: one JSON object a line for each custom event dispatched
// ({"frame":N,"event":"score","value":2500}), each scene that starts running
// ({"frame":N,"scene":"GameScene"}) and, during a run, each frame's player status, position (in
// the stage layer's space, design points) and score
// ({"frame":N,"status":"Run","x":...,"y":...,"score":...}).
#pragma once

#include <engine/Types.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
class EventCustom;
class Scene;
}  // namespace engine

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();

    // Opens (truncating) the trace file; false, with the reason in *error, when it cannot be
    // created.
    bool open(const std::string& path, std::string* error = nullptr);
    bool isOpen() const { return file_ != nullptr; }
    // Flushes and closes the file; false, with the reason in *error, when any line could not be
    // written (a full disk), true when none was open.
    bool close(std::string* error = nullptr);

    // Write one line each (see the line makers below); nothing while no file is open.
    void writeEvent(unsigned frame, const engine::EventCustom& event);
    void writeScene(unsigned frame, const std::string& sceneName);
    void writeRunFrame(unsigned frame, int status, const engine::Vec2& position, int64_t score);

    // The lines, without their newline. An event's payload is written by the game's payload
    // kind for its name: "value" for the integer and boolean events, "x" and "y" for the points,
    // nothing for the others or for an event that carries none.
    static std::string eventLine(unsigned frame, const engine::EventCustom& event);
    static std::string sceneLine(unsigned frame, const std::string& sceneName);
    static std::string runFrameLine(unsigned frame, int status, const engine::Vec2& position, int64_t score);

    // The name of a player status ("Stay", "Run", ...), or "Unknown".
    static const char* statusName(int status);
    // The class name of a scene, without namespace; a plain engine scene is named after its
    // first child (the screens that are layers inside a scene), "Scene" when it has none.
    static std::string sceneName(const engine::Scene* scene);

    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

private:
    void writeLine(const std::string& line);
    std::FILE* file_ = nullptr;
    int writeError_ = 0;  // errno of the first failed write, 0 while all went through
};
