/*
 * Runs the game headless for benchmarks and can copy what it draws for a later replay through
 * plain SDL. Launching with drawing puts a recording backend between the engine's renderer and an
 * off-screen one; without drawing no backend exists and captures do nothing. A captured frame
 * takes its draw calls from the recorder, along with the pixels of the textures those calls use.
 * The replay resolves these to SDL textures once, then draws them frame by frame. It points into
 * the captured data, which must therefore stay alive and unchanged as long as the replay does.
 */
#include "GameBenchWorld.h"

#include "app/GameApplication.h"
#include "host/HostInterface.h"
#include "play/GameScene.h"
#include "play/RandomSource.h"

#include <engine/Director.h>
#include <engine/RenderBackends.h>
#include <engine/Scene.h>
#include <engine/TextureCache.h>
#include <engine/TouchInput.h>
#include <engine/View.h>

#include <SDL.h>

#include <cstdio>

namespace gamebench {

// Keeps a copy of the pixels at four bytes each, so a 2 × 3 texture stores 24 bytes. When the
// inner backend returns no handle, nothing is recorded and its error text goes back to the caller.
engine::TextureHandle RecordingBackend::createTexture(int width, int height, const uint8_t* rgbaPixels,
                                                      std::string* error) {
    engine::TextureHandle handle = inner_->createTexture(width, height, rgbaPixels, error);
    if (handle) {
        RecordedTexture& texture = textures[handle];
        texture.width = width;
        texture.height = height;
        if (rgbaPixels) {
            texture.pixels.assign(rgbaPixels,
                                  rgbaPixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        } else {
            // A texture created without pixels is recorded as zeros, so the buffer has its full
            // size when the replay uploads it.
            texture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        }
    }
    return handle;
}

void RecordingBackend::destroyTexture(engine::TextureHandle texture) {
    textures.erase(texture);
    inner_->destroyTexture(texture);
}

void RecordingBackend::clear(const engine::Color4B& color) {
    // Dropping the old calls here rather than at present leaves a finished frame's calls readable
    // until the next frame clears.
    calls.clear();
    inner_->clear(color);
}

void RecordingBackend::drawGeometry(engine::TextureHandle texture, const engine::RenderVertex* vertices,
                                    int vertexCount, const int* indices, int indexCount, engine::BlendMode mode) {
    indicesDrawn += static_cast<size_t>(indexCount);
    // The arrays are copied, so a recorded call does not depend on the caller's buffers after this
    // returns.
    if (recording)
        calls.push_back({texture, mode, {vertices, vertices + vertexCount}, {indices, indices + indexCount}});
    inner_->drawGeometry(texture, vertices, vertexCount, indices, indexCount, mode);
}

// A quad is two triangles, hence six indices: two frames of 600 and 1200 indices average 1800 / 6
// / 2 = 150 quads.
double CapturedFrames::averageQuads() const {
    if (frames.empty()) return 0;
    size_t indices = 0;
    for (const auto& calls : frames)
        for (const RecordedCall& call : calls) indices += call.indices.size();
    return static_cast<double>(indices) / 6.0 / static_cast<double>(frames.size());
}

double CapturedFrames::averageCalls() const {
    if (frames.empty()) return 0;
    size_t count = 0;
    for (const auto& calls : frames) count += calls.size();
    return static_cast<double>(count) / static_cast<double>(frames.size());
}

namespace {

// Host calls are not what is measured; they are dropped.
class DroppingHost : public HostInterface {
public:
    void call(const HostCall&) override {}
};
// Static, because the world's options hold only its address and it has to outlive every world.
DroppingHost droppingHost;

testsupport::GameWorldOptions benchOptions(const std::string& extraAssetRoot) {
    testsupport::GameWorldOptions options;
    options.tag = "game-bench";
    if (!extraAssetRoot.empty()) options.assetRoots.push_back(extraAssetRoot);
    options.assetRoots.push_back(testsupport::GameWorld::assetFolder());
    options.silentAudio = true;
    options.host = &droppingHost;
    return options;
}

}  // namespace

GameBenchWorld::GameBenchWorld(bool draw, int startStage, const std::string& extraAssetRoot,
                               const engine::Size& frameSize)
    : world_(benchOptions(extraAssetRoot)) {
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(new engine::View("Game", frameSize));
    if (draw) {
        std::string error;
        std::unique_ptr<engine::RenderBackend> offscreen =
            engine::createOffscreenRenderBackend(FRAME_WIDTH, FRAME_HEIGHT, &error);
        // Returning here leaves launched() false and no application made, so callers need to check
        // it before stepping.
        if (!offscreen) {
            std::fprintf(stderr, "game bench: no off-screen renderer: %s\n", error.c_str());
            return;
        }
        auto recording = std::make_unique<RecordingBackend>(std::move(offscreen));
        // The typed pointer is taken before the move, as the owner knows only the base class and
        // the recorder's own members are needed later.
        backend_ = recording.get();
        ownedBackend_ = std::move(recording);
        renderer_ = std::make_unique<engine::Renderer>(backend_);
        director->setRenderer(renderer_.get());
        // Set before the launch, so textures the cache creates while the game starts go through
        // the recorder and can be replayed.
        engine::TextureCache::getInstance()->setRenderBackend(backend_);
    }
    GameApplication::setStartStage(startStage);
    app_ = std::make_unique<GameApplication>();
    launched_ = app_->applicationDidFinishLaunching();
}

GameBenchWorld::~GameBenchWorld() {
    // The textures go through the backend that made them, so the engine ends before it.
    world_.endEngine();
    // The renderer holds a plain pointer to the backend, so it goes first.
    renderer_.reset();
    ownedBackend_.reset();
    app_.reset();
}

void GameBenchWorld::step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(FRAME_SECONDS);
}

void GameBenchWorld::touchDown(const engine::Vec2& point) {
    engine::Director::getInstance()->getTouchInput()->touchDown(0, point);
}

void GameBenchWorld::touchUp(const engine::Vec2& point) {
    engine::Director::getInstance()->getTouchInput()->touchUp(0, point);
}

// No frame runs between press and release; the caller steps afterwards.
void GameBenchWorld::tap(const engine::Vec2& point) {
    touchDown(point);
    touchUp(point);
}

// The shared scene can exist without being the one on screen, so it counts only when the director
// is running it.
GameScene* GameBenchWorld::playScene() const {
    GameScene* scene = GameScene::sharedGameScene();
    return scene && engine::Director::getInstance()->getRunningScene() == scene ? scene : nullptr;
}

bool GameBenchWorld::startRun(int stage) {
    RandomSource::setSeed(1);  // every run of a stage plays the same
    if (GameScene* fresh = GameScene::sceneWithGameMode(GAME_MODE_NORMAL, stage)) {
        engine::Director::getInstance()->replaceScene(fresh);
    } else {
        return false;
    }
    step(2);
    // The tap-to-start screen takes the first released touch once it is up.
    for (int attempt = 0; attempt < 60; ++attempt) {
        GameScene* scene = playScene();
        if (scene && scene->getIsGameStart()) return true;
        // The start state is checked before each tap, so a run already under way gets no stray
        // touch. At one tap a frame, the 60 attempts span one second of game time.
        tap(engine::Vec2(160, 240));
        step();
    }
    return false;
}

// Without a backend this returns before stepping, so the game does not advance and the capture
// stays as it was.
void GameBenchWorld::captureFrame(CapturedFrames& into) {
    if (!backend_) return;
    backend_->recording = true;
    step();
    backend_->recording = false;
    // A texture made and dropped within the frame is gone by now; its calls are skipped in replay.
    for (const RecordedCall& call : backend_->calls) {
        auto found = backend_->textures.find(call.texture);
        if (call.texture && found != backend_->textures.end() && !into.textures.count(call.texture))
            into.textures[call.texture] = found->second;
    }
    into.frames.push_back(backend_->calls);
}

BareReplay::BareReplay(const CapturedFrames& frames) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, FRAME_WIDTH, FRAME_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // On failure the frame list stays empty, so ok() is false and drawFrame() does nothing.
    if (!renderer) {
        std::fprintf(stderr, "bare replay: %s\n", SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    surface_ = surface;
    renderer_ = renderer;
    for (const auto& [handle, recorded] : frames.textures) {
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 recorded.width, recorded.height);
        if (!texture) continue;
        SDL_UpdateTexture(texture, nullptr, recorded.pixels.data(), recorded.width * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // The stored mode matches the one just set, so a first normal draw needs no state change.
        sdlTextures_[handle] = BareTexture{texture, SDL_BLENDMODE_BLEND};
    }
    for (const std::vector<RecordedCall>& calls : frames.frames) {
        // Added even if the frame ends up with no calls, which keeps replay indices in line with
        // the captured frames.
        std::vector<BareCall>& bare = frames_.emplace_back();
        for (const RecordedCall& call : calls) {
            BareTexture* texture = nullptr;
            if (call.texture) {
                auto found = sdlTextures_.find(call.texture);
                if (found == sdlTextures_.end()) continue;  // made and dropped within its frame
                texture = &found->second;
            }
            const SDL_BlendMode blend =
                call.blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            bare.push_back(BareCall{texture, blend, &call});
        }
    }
}

BareReplay::~BareReplay() {
    // Textures belong to the renderer and the renderer draws into the surface, so they are
    // released in that order.
    for (auto& [handle, texture] : sdlTextures_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.texture));
    if (renderer_) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    if (surface_) SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
}

size_t BareReplay::indicesOf(size_t index) const {
    if (frames_.empty()) return 0;
    size_t count = 0;
    // The index wraps as in drawFrame(): with 3 frames, index 7 counts frame 1.
    for (const BareCall& bare : frames_[index % frames_.size()]) count += bare.call->indices.size();
    return count;
}

void BareReplay::drawFrame(size_t index) {
    if (frames_.empty()) return;
    auto* renderer = static_cast<SDL_Renderer*>(renderer_);
    if (!clearColorSet_) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // clearing ignores the draw blend mode
        clearColorSet_ = true;
    }
    SDL_RenderClear(renderer);
    for (const BareCall& bare : frames_[index % frames_.size()]) {
        SDL_Texture* texture = nullptr;
        if (bare.texture) {
            texture = static_cast<SDL_Texture*>(bare.texture->texture);
            // Normal, additive, additive, normal on one texture costs two mode changes, not four.
            if (bare.texture->blend != bare.blend) {
                SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(bare.blend));
                bare.texture->blend = bare.blend;
            }
        } else if (drawBlend_ != bare.blend) {
            // Untextured geometry blends by the renderer's draw mode, which is tracked apart from
            // the textures' modes.
            SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(bare.blend));
            drawBlend_ = bare.blend;
        }
        const RecordedCall& call = *bare.call;
        // The cast needs the engine's vertex to have exactly SDL_Vertex's layout: position,
        // colour, then texture coordinates.
        SDL_RenderGeometry(renderer, texture, reinterpret_cast<const SDL_Vertex*>(call.vertices.data()),
                           static_cast<int>(call.vertices.size()), call.indices.data(),
                           static_cast<int>(call.indices.size()));
    }
    // SDL may queue draw calls; presenting flushes them, so their cost falls within this call.
    SDL_RenderPresent(renderer);
}

}  // namespace gamebench
