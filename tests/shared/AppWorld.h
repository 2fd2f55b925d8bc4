// The in-process world of the application tests: the real GameApplication launched on the
// headless platform (nothing drawn, no audio device) with the game's real assets,
// a store in a temporary folder and a recording host. Screens are reached by their buttons, or
// shown directly with show().
#pragma once

#include <engine/Platform.h>
#include <engine/Types.h>

#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "app/GameApplication.h"
#include "host/RecordingHost.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace apptest {

class AppWorld {
public:
    // Launches at the frame size (device pixels); the title is the running scene afterwards.
    explicit AppWorld(engine::Size frameSize = {640, 1136}, const std::string& extraAssetRoot = "");
    ~AppWorld();
    AppWorld(const AppWorld&) = delete;
    AppWorld& operator=(const AppWorld&) = delete;

    bool launched() const { return launched_; }
    engine::HeadlessPlatform& platform() { return *platform_; }
    GameApplication& application() { return application_; }

    void step(int frames = 1);
    // Whole frames of 1/60 s until at least `seconds` have passed.
    void stepSeconds(float seconds);
    void tap(const engine::Vec2& point);
    // Taps the middle of a node's box.
    void tapNode(const engine::Node* node);

    // Replaces the running scene without a transition and steps one frame, so it has entered.
    void show(engine::Scene* scene);
    // The scene on screen (the incoming one during a fade).
    engine::Scene* runningScene() const;
    // The running screen: the scene itself when it is a T, else its first child when that is.
    template <class T>
    T* screen() const;

    // Host calls with that native name, in order; screen codes of every onSceneEnter; analytics
    // event names in order.
    std::vector<HostCall> calls(const std::string& name) const;
    std::vector<int> screenCodes() const;
    std::vector<std::string> analytics() const;
    void clearCalls() { host.calls.clear(); }

    const std::string& tempFolder() const { return world_.folder(); }

private:
    engine::Node* firstChildOfRunningScene() const;

    testsupport::GameWorld world_;
    GameApplication application_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
    bool launched_ = false;

public:
    RecordingHost& host = world_.host;
    std::vector<std::string>& sounds = world_.sounds;
};

template <class T>
T* AppWorld::screen() const {
    if (auto* scene = dynamic_cast<T*>(runningScene())) return scene;
    return dynamic_cast<T*>(firstChildOfRunningScene());
}

// The middle of a node's box in world space.
engine::Vec2 worldCentre(const engine::Node* node);
// The integer argument of a call (its first by default).
int intArg(const HostCall& call, size_t index = 0);
std::string textArg(const HostCall& call, size_t index = 0);

}  // namespace apptest
