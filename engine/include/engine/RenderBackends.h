// The drawing backends: SDL_Renderer on a window or on an off-screen software surface, and a
// null backend that drops the geometry (to measure our own cost).
#pragma once

#include <engine/Renderer.h>

#include <memory>
#include <string>

namespace engine {

// `sdlWindow` is an SDL_Window*: SDL's accelerated renderer (OpenGL where it runs on a graphics
// device), else its software renderer on the window's surface. Null with *error set when SDL
// cannot make a renderer.
std::unique_ptr<RenderBackend> createWindowRenderBackend(void* sdlWindow, std::string* error);
// True when no graphics device can be reached (OpenGL would be a CPU rasteriser as well) and
// SDL_RENDER_DRIVER names no renderer: the window then draws with SDL's software renderer.
bool windowRendererShouldBeSoftware();
// SDL's software renderer drawing into an RGB888 surface of the given frame size.
std::unique_ptr<RenderBackend> createOffscreenRenderBackend(int width, int height, std::string* error);
// Accepts everything and draws nothing; textures are plain handles.
std::unique_ptr<RenderBackend> createNullRenderBackend(int width, int height);

}  // namespace engine
