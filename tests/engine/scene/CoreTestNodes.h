// Small nodes and a drawing backend that record what the engine does to them, for the core tests.
#pragma once

#include <engine/Layer.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>

#include <string>
#include <vector>

namespace coretest {

using Log = std::vector<std::string>;

// Appends "<name>:<hook>" to a log for every lifecycle hook, every draw and its destruction.
// Hooks are logged before the engine's own handling runs.
template <class Base>
class Logging : public Base {
public:
    static Logging* create(Log* log, const std::string& name) {
        auto* node = new Logging();
        node->log_ = log;
        node->setName(name);
        if (!node->init()) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    ~Logging() override { record("destroyed"); }

    void onEnter() override {
        record("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record("enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        record("exit");
        Base::onExit();
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override {
        record("draw");
        Base::draw(renderer, nodeToWorld);
    }
    void update(float) override { record("update"); }

private:
    void record(const char* hook) {
        if (log_) log_->push_back(this->getName() + ":" + hook);
    }
    Log* log_ = nullptr;
};

using LoggingNode = Logging<engine::Node>;
using LoggingScene = Logging<engine::Scene>;

// Keeps every geometry call of the frame; draws nothing.
class RecordingBackend : public engine::RenderBackend {
public:
    struct Call {
        engine::TextureHandle texture;
        std::vector<engine::RenderVertex> vertices;
    };

    explicit RecordingBackend(engine::Size outputSize = {640, 960}) : outputSize_(outputSize) {}

    engine::TextureHandle createTexture(int, int, const uint8_t*, std::string*) override { return &handle_; }
    void destroyTexture(engine::TextureHandle) override {}
    engine::Size getOutputSize() const override { return outputSize_; }
    void clear(const engine::Color4B&) override { calls.clear(); }
    void drawGeometry(engine::TextureHandle texture, const engine::RenderVertex* vertices, int vertexCount, const int*,
                      int, engine::BlendMode) override {
        calls.push_back({texture, std::vector<engine::RenderVertex>(vertices, vertices + vertexCount)});
    }
    void present() override { ++presentCount; }
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    std::vector<Call> calls;  // of the current frame
    int presentCount = 0;

private:
    engine::Size outputSize_;
    int handle_ = 0;
};

}  // namespace coretest
