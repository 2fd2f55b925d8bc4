// Engine-internal access to the director without creating it.
#pragma once

namespace engine {

class Director;

// The live director, or null when none exists (or it is being destroyed). Destructors use it so
// that an object outliving the director does not bring a new one to life.
Director* existingDirector();

}  // namespace engine
