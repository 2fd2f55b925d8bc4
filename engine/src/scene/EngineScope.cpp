/*
 * Shuts the engine down when a scope ends or starts FRESH, draining autoreleased objects before
 * and after the director goes.
 */
#include <engine/EngineScope.h>

#include <engine/Director.h>
#include <engine/Ref.h>

namespace engine {

void shutdown() {
    AutoreleasePool::drain();
    Director::destroyInstance();
    AutoreleasePool::drain();
}

EngineScope::EngineScope(Start start) {
    if (start == FRESH) shutdown();
}

EngineScope::~EngineScope() { shutdown(); }

}  // namespace engine
