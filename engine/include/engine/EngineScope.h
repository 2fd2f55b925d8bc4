// The end of the engine's scene side, written once: drain the autorelease pool, destroy the
// director, drain again. Objects waiting in the pool may unregister from the director, so they
// go while it still exists; what the director's destruction hands to the pool goes after it.
#pragma once

namespace engine {

// Drains the autorelease pool, destroys the director (if any) and drains the pool again. The
// next Director::getInstance() makes a fresh director.
void shutdown();

// Calls shutdown() when it goes; made with FRESH, also when it is made, so it starts without
// a director left over from before.
class EngineScope {
public:
    enum Start { KEEP, FRESH };
    explicit EngineScope(Start start = KEEP);
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

}  // namespace engine
