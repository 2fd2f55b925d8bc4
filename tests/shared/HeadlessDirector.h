// Sets up the engine's director for a test or a benchmark, without a window: a view of a given
// frame size with a fixed-width design resolution, content scale 2 and no renderer. Steps frames
// at a fixed dt and injects touches in design points. Tears everything down when it goes.
#pragma once

#include <engine/Types.h>

namespace engine {
class Director;
class Scene;
}  // namespace engine

namespace testsupport {

class HeadlessDirector {
public:
    static constexpr float FRAME_DT = 1.0f / 60.0f;

    // Any director left over from an earlier test is destroyed first.
    explicit HeadlessDirector(engine::Size frameSize = {640, 960}, engine::Size designSize = {320, 480});
    // Destroys the director and drains the autorelease pool.
    ~HeadlessDirector();
    HeadlessDirector(const HeadlessDirector&) = delete;
    HeadlessDirector& operator=(const HeadlessDirector&) = delete;

    engine::Director* director() const;
    // Runs the scene as the first scene (no transition).
    void run(engine::Scene* scene);
    // Runs `frames` frames of the director's main loop at `dt` each.
    void step(int frames = 1, float dt = FRAME_DT);

    // Touch input through the director's TouchInput, in design points.
    void touchDown(const engine::Vec2& location, int id = 0);
    void touchMove(const engine::Vec2& location, int id = 0);
    void touchUp(const engine::Vec2& location, int id = 0);
    // Down and up at the same place, with no frame in between.
    void tap(const engine::Vec2& location, int id = 0);
};

}  // namespace testsupport
