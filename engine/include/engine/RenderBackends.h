// The drawing backends: SDL_Renderer on a window or on an off-screen software surface, and a
// null backend that drops the geometry (to measure our own cost).
#pragma once

#include <engine/Renderer.h>

#include <memory>
#include <string>

namespace engine {

// `sdlWindow` is an SDL_Window*. Null with *error set when SDL cannot make a renderer.
std::unique_ptr<RenderBackend> createWindowRenderBackend(void* sdlWindow, std::string* error);
// SDL's software renderer drawing into an RGB888 surface of the given frame size.
std::unique_ptr<RenderBackend> createOffscreenRenderBackend(int width, int height, std::string* error);
// Accepts everything and draws nothing; textures are plain handles.
std::unique_ptr<RenderBackend> createNullRenderBackend(int width, int height);

}  // namespace engine
