/*
 * Launches the game application on a headless platform and lets tests drive it by frames, taps and
 * direct scene changes. The surrounding test world is set up first, so the launch already meets
 * its store, assets and host. Results are read back from the running scene or from the recorded
 * host calls, which the screen code and analytics lists filter and unpack.
 */
#include "AppWorld.h"

#include <engine/Director.h>
#include <engine/Node.h>
#include <engine/Scene.h>

#include <cmath>

namespace apptest {

namespace {

testsupport::GameWorldOptions appOptions(const std::string& extraAssetRoot) {
    testsupport::GameWorldOptions options;
    options.tag = "app";
    if (!extraAssetRoot.empty()) options.assetRoots.push_back(extraAssetRoot);
    options.assetRoots.push_back(testsupport::GameWorld::assetFolder());
    // Loaded sheets outlive this world, so a later one in the same process can find them in the
    // caches.
    options.keepSheets = true;
    return options;
}

}  // namespace

AppWorld::AppWorld(engine::Size frameSize, const std::string& extraAssetRoot) : world_(appOptions(extraAssetRoot)) {
    engine::HeadlessOptions options;
    options.frameSize = frameSize;
    options.drawing = engine::HeadlessDrawing::None;
    platform_ = std::make_unique<engine::HeadlessPlatform>(application_, options);
    launched_ = platform_->launch();
}

// The platform goes first, while the application it was given and the engine set-up in world_
// still exist.
AppWorld::~AppWorld() { platform_.reset(); }

void AppWorld::step(int frames) { platform_->stepFrames(static_cast<unsigned>(frames)); }

void AppWorld::stepSeconds(float seconds) {
    // The small allowance keeps float error from adding a frame: 0.1 s may come out just above 6
    // frames and still gives 6, while 0.11 s is 6.6 and gives 7.
    step(static_cast<int>(std::ceil(seconds / engine::HeadlessPlatform::FRAME_SECONDS - 1e-3f)));
}

// No frame passes between down and up, nor afterwards; the caller steps to see anything that takes
// time.
void AppWorld::tap(const engine::Vec2& point) {
    platform_->touchDown(0, point);
    platform_->touchUp(0, point);
}

void AppWorld::tapNode(const engine::Node* node) { tap(worldCentre(node)); }

void AppWorld::show(engine::Scene* scene) {
    engine::Director::getInstance()->replaceScene(scene);
    step();
}

engine::Scene* AppWorld::runningScene() const {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(running)) return fade->getInScene();
    return running;
}

engine::Node* AppWorld::firstChildOfRunningScene() const {
    engine::Scene* scene = runningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

std::vector<HostCall> AppWorld::calls(const std::string& name) const {
    std::vector<HostCall> found;
    for (const HostCall& call : host.calls)
        if (name == call.nativeName) found.push_back(call);
    return found;
}

std::vector<int> AppWorld::screenCodes() const {
    std::vector<int> codes;
    for (const HostCall& call : calls("onSceneEnter")) codes.push_back(intArg(call));
    return codes;
}

std::vector<std::string> AppWorld::analytics() const {
    std::vector<std::string> names;
    for (const HostCall& call : calls("reportFlurryWithEvent")) names.push_back(textArg(call));
    return names;
}

engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

int intArg(const HostCall& call, size_t index) {
    // A missing argument and one of another type both give -1, so a recorded -1 cannot be told
    // from either.
    if (index >= call.args.size()) return -1;
    if (const auto* v = std::get_if<int32_t>(&call.args[index])) return *v;
    if (const auto* v = std::get_if<int64_t>(&call.args[index])) return static_cast<int>(*v);
    return -1;
}

std::string textArg(const HostCall& call, size_t index) {
    if (index >= call.args.size()) return "";
    const auto* text = std::get_if<std::string>(&call.args[index]);
    return text ? *text : "";
}

}  // namespace apptest
