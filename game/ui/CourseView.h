// Where the course is shown on the screen.
//
// A run never depends on the screen's shape: the stage scrolls, collides and tests its edges
// against one fixed course window, the visible area of the 640 × 1136 reference screen (320 × 568
// points), so one tap script gives the same run on every phone. Only the drawing adapts: the
// window is scaled uniformly so that its height (the 24 tile rows of the course band) fills the
// visible height. On a screen taller than the reference the window's right part lies past the
// screen's right edge; on a shorter one the window is narrower than the screen and stands centred
// between two bars, which hide what the stage adds and prunes outside its window. On the
// reference screen the view is the identity.
#pragma once

#include <engine/Types.h>

#include <vector>

class CourseView {
public:
    // The reference screen's visible area in design points: 320 × 568.
    static engine::Size referenceWindow();

    // Maps a course window of that size (its space is the stage layer's parent's space) onto the
    // director's visible area; the identity when the window is the visible area itself.
    static engine::AffineTransform transformFor(const engine::Size& window);
    // The parts of the visible area that the scaled window leaves uncovered at its sides (none,
    // or a left and a right bar), in design points.
    static std::vector<engine::Rect> barsFor(const engine::Size& window);
};
