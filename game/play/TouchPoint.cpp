/*
 * Creates markers in two steps, deleting one whose init fails.
 */
#include "play/TouchPoint.h"

TouchPoint* TouchPoint::create() {
    auto* point = new TouchPoint();
    if (point->init()) {
        point->autorelease();
        return point;
    }
    delete point;
    return nullptr;
}
