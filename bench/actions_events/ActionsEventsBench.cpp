// The cost of one frame of actions on 2,000 nodes (alone, and with the director's whole frame:
// timers and the tree walk over a null backend), and of dispatching touches and custom events
// through listeners spread over such a scene.
#include <engine/Action.h>
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/EventDispatcher.h>
#include <engine/Node.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/View.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine;

constexpr float FRAME_DT = 1.0f / 60.0f;

// A director running a scene of `count` nodes under 20 group nodes. With `animate`, each node
// runs for ever: move, fade, move back, fade back, call-back, with phases spread by node.
class BenchScene {
public:
    BenchScene(int count, bool animate) : backend_(createNullRenderBackend(640, 1136)), renderer_(backend_.get()) {
        engine::shutdown();
        Director* director = Director::getInstance();
        auto* view = new View("bench", Size(640, 1136));
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
        director->setOpenGLView(view);
        scene_ = Scene::create();
        director->runWithScene(scene_);
        for (int g = 0; g < GROUPS; ++g) {
            Node* group = Node::create();
            scene_->addChild(group, g % 3 - 1);
            groups_[g] = group;
        }
        for (int i = 0; i < count; ++i) {
            Node* node = Node::create();
            node->setPosition(static_cast<float>(i % 320), static_cast<float>(i / 320 * 4));
            groups_[i % GROUPS]->addChild(node, i % 5 - 2);
            if (animate) {
                const float length = 0.5f + 0.001f * static_cast<float>(i % 500);
                node->runAction(RepeatForever::create(
                    Sequence::create({MoveBy::create(length, Vec2(10, 5)), FadeTo::create(length, 128),
                                      MoveBy::create(length, Vec2(-10, -5)), FadeTo::create(length, 255),
                                      CallFunc::create([this] { ++callbacks_; })})));
            }
        }
        director->mainLoop(FRAME_DT);  // starts the actions and drains the creation references
    }

    ~BenchScene() { engine::shutdown(); }

    Node* group(int g) const { return groups_[g]; }
    Renderer* renderer() { return &renderer_; }

    static constexpr int GROUPS = 20;

private:
    std::unique_ptr<RenderBackend> backend_;
    Renderer renderer_;
    Scene* scene_ = nullptr;
    Node* groups_[GROUPS] = {};
    long callbacks_ = 0;
};

void actionsStep(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), true);
    ActionManager* manager = Director::getInstance()->getActionManager();
    for (auto _ : state) manager->update(FRAME_DT);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void directorFrame(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), true);
    Director* director = Director::getInstance();
    director->setRenderer(scene.renderer());
    for (auto _ : state) director->mainLoop(FRAME_DT);
    director->setRenderer(nullptr);
}

// Claim-nothing touch listeners on one node of each group: every began asks all of them in
// front-to-back order, which needs the scene's drawing order.
void touchBegan(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), false);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (int g = 0; g < BenchScene::GROUPS; ++g) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) { return false; };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, scene.group(g)->getChildren().front());
    }
    Touch touch(0, Vec2(10, 10));
    for (auto _ : state) {
        EventTouch event(EventTouch::EventCode::Began, {&touch});
        dispatcher->dispatchEvent(&event);
    }
}

// A per-frame custom event heard by three nodes in different groups.
void customEvent(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)), false);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    long heard = 0;
    for (int g : {2, 9, 17}) {
        auto* listener = EventListenerCustom::create("score", [&heard](EventCustom*) { ++heard; });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, scene.group(g)->getChildren().back());
    }
    for (auto _ : state) dispatcher->dispatchCustomEvent("score");
    benchmark::DoNotOptimize(heard);
}

}  // namespace

BENCHMARK(actionsStep)->Name("actions/step")->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(directorFrame)->Name("actions/director_frame")->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(touchBegan)->Name("events/touch_began_20_listeners")->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(customEvent)->Name("events/custom_3_scene_listeners")->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
