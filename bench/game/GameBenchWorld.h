// The real game for the game benchmarks: GameApplication launched on a director of our own, at
// 640 × 1136 device pixels, drawing off-screen through a backend that can record a frame's
// geometry and the pixels of every texture (so the same quads can be replayed straight to
// SDL_RenderGeometry), or drawing nothing at all for simulation-only runs.
#pragma once

#include <engine/Renderer.h>
#include <engine/Types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"

class GameApplication;
class GameScene;
class HostInterface;

namespace gamebench {

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 1136;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// One draw call as the backend received it.
struct RecordedCall {
    engine::TextureHandle texture = nullptr;
    engine::BlendMode blend = engine::BlendMode::Normal;
    std::vector<engine::RenderVertex> vertices;
    std::vector<int> indices;
};

// A texture's size and RGBA pixels as it was created.
struct RecordedTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Forwards everything to an inner backend; keeps every live texture's pixels, and the draw calls
// while `recording` is on.
class RecordingBackend : public engine::RenderBackend {
public:
    explicit RecordingBackend(std::unique_ptr<engine::RenderBackend> inner) : inner_(std::move(inner)) {}
    engine::TextureHandle createTexture(int width, int height, const uint8_t* rgbaPixels, std::string* error) override;
    void destroyTexture(engine::TextureHandle texture) override;
    engine::Size getOutputSize() const override { return inner_->getOutputSize(); }
    void clear(const engine::Color4B& color) override;
    void drawGeometry(engine::TextureHandle texture, const engine::RenderVertex* vertices, int vertexCount,
                      const int* indices, int indexCount, engine::BlendMode mode) override;
    void present() override { inner_->present(); }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        return inner_->readPixels(rgba, width, height);
    }

    bool recording = false;
    size_t indicesDrawn = 0;                                    // by every draw call, recording or not
    std::vector<RecordedCall> calls;                            // cleared by each frame's clear()
    std::map<engine::TextureHandle, RecordedTexture> textures;  // the live ones

private:
    std::unique_ptr<engine::RenderBackend> inner_;
};

// Captured frames: each frame's draw calls, and the textures they use, ready for a bare replay.
struct CapturedFrames {
    std::vector<std::vector<RecordedCall>> frames;
    std::map<engine::TextureHandle, RecordedTexture> textures;
    // Quads per frame, on average over the frames.
    double averageQuads() const;
    double averageCalls() const;
};

class GameBenchWorld {
public:
    // Launches the game; with `startStage` 1 to 3 its first scene is that stage's play scene,
    // with 0 the title. No frame has run yet. `extraAssetRoot`, when given, is searched before the
    // built-in assets; `frameSize` is the view's frame in device pixels.
    GameBenchWorld(bool draw, int startStage, const std::string& extraAssetRoot = "",
                   const engine::Size& frameSize = engine::Size(FRAME_WIDTH, FRAME_HEIGHT));
    ~GameBenchWorld();
    GameBenchWorld(const GameBenchWorld&) = delete;
    GameBenchWorld& operator=(const GameBenchWorld&) = delete;

    bool launched() const { return launched_; }
    void step(int frames = 1);
    void touchDown(const engine::Vec2& point);
    void touchUp(const engine::Vec2& point);
    void tap(const engine::Vec2& point);

    // The running play scene, or null.
    GameScene* playScene() const;
    // Replaces the running scene by a new play scene of the stage (no fade), with the game's random
    // source seeded afresh, taps to start and
    // steps until the run is under way; false when it did not start.
    bool startRun(int stage);
    // Runs one frame, recording its draw calls (and the textures they use) into `into`.
    void captureFrame(CapturedFrames& into);

    RecordingBackend* backend() const { return backend_; }

private:
    testsupport::GameWorld world_;
    std::unique_ptr<GameApplication> app_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::RenderBackend> ownedBackend_;
    RecordingBackend* backend_ = nullptr;
    bool launched_ = false;
};

// Replays captured frames with a bare loop: SDL's software renderer on an RGB888 surface of the
// frame size, one SDL_RenderGeometry per recorded call. It is the floor a frame's drawing can
// reach through SDL: the calls are resolved to SDL textures beforehand, and each piece of renderer
// state (a texture's blend mode, the draw blend mode, the clear colour) is set only when it changes.
class BareReplay {
public:
    explicit BareReplay(const CapturedFrames& frames);
    ~BareReplay();
    BareReplay(const BareReplay&) = delete;
    BareReplay& operator=(const BareReplay&) = delete;
    bool ok() const { return renderer_ != nullptr; }
    // Draws captured frame `index` (modulo their count).
    void drawFrame(size_t index);
    // The indices that drawFrame(index) hands to SDL (a call whose texture was gone is left out).
    size_t indicesOf(size_t index) const;

private:
    struct BareTexture {
        void* texture = nullptr;  // SDL_Texture*
        int blend = 0;            // the SDL_BlendMode last set on it
    };
    struct BareCall {
        BareTexture* texture = nullptr;  // null: untextured
        int blend = 0;                   // SDL_BlendMode
        const RecordedCall* call = nullptr;
    };

    void* surface_ = nullptr;                                   // SDL_Surface*
    void* renderer_ = nullptr;                                  // SDL_Renderer*
    std::map<engine::TextureHandle, BareTexture> sdlTextures_;  // by recorded handle
    std::vector<std::vector<BareCall>> frames_;
    int drawBlend_ = -1;  // the renderer's draw blend mode last set, -1 before the first
    bool clearColorSet_ = false;
};

}  // namespace gamebench
