#include "play/TouchPoint.h"

TouchPoint* TouchPoint::create() { return engine::createAutoreleased<TouchPoint>(); }
