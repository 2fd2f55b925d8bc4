// The content scale factor: texture pixels per design point, read by everything that turns pixel
// sizes into point sizes (textures, sprite frames, labels, maps). The director sets it, and puts
// it back to 1 when a director is made and when it goes, so each director starts from 1.
#pragma once

namespace engine {

// The factor as last set (1 before any); callers treat a value that is not above 0 as 1.
float getContentScale();
void setContentScale(float factor);

}  // namespace engine
