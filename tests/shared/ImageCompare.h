// Comparing a drawn picture with a reference that another rasteriser made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tmxtest {

// Counts pixels of `ours` (RGBA, width × height) with no match in `reference` (RGBA, rows of
// referenceWidth pixels, composited over black) at the same place or one pixel away, channel
// difference at most 3. Rasterisers may put a texel one pixel off at tile edges; a wrong tile, a
// wrong flip or a wrong offset moves whole marks by several pixels and still counts.
inline int countUnmatchedPixels(const uint8_t* ours, const uint8_t* reference, int referenceWidth, int width,
                                int height) {
    int unmatched = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* o = ours + (static_cast<size_t>(y) * width + x) * 4;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int rx = x + dx, ry = y + dy;
                    if (rx < 0 || ry < 0 || rx >= width || ry >= height) continue;
                    const uint8_t* r = reference + (static_cast<size_t>(ry) * referenceWidth + rx) * 4;
                    bool same = true;
                    for (int k = 0; k < 3; ++k) same = same && std::abs(r[k] * r[3] / 255 - o[k]) <= 3;
                    found = same;
                }
            }
            if (!found) ++unmatched;
        }
    }
    return unmatched;
}

}  // namespace tmxtest
