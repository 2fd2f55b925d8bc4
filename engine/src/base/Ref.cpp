#include <engine/Ref.h>

#include <algorithm>
#include <cassert>
#include <vector>

namespace engine {

namespace {

// Objects handed to automatic release, in the order they were handed over. One entry per
// autorelease() call: an object autoreleased twice is released twice.
std::vector<Ref*>& pendingObjects() {
    static std::vector<Ref*> objects;
    return objects;
}

}  // namespace

Ref::~Ref() = default;

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain on a destroyed object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release without a matching reference");
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    assert(object);
    pendingObjects().push_back(object);
}

void AutoreleasePool::drain() {
    // Swap first: releasing may destroy objects whose destructors autorelease new ones, and
    // those belong to the next drain.
    std::vector<Ref*> draining;
    draining.swap(pendingObjects());
    for (Ref* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) {
    const std::vector<Ref*>& objects = pendingObjects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace engine
