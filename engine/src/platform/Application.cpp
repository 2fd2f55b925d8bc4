#include <engine/Application.h>

namespace engine {

namespace {
Application* g_liveApplication = nullptr;
}  // namespace

// The newest application is the live one. When a host replaces the application it makes the new
// one before destroying the old, so the old one's destructor must not clear the new pointer.
Application::Application() { g_liveApplication = this; }

Application::~Application() {
    if (g_liveApplication == this) g_liveApplication = nullptr;
}

Application* Application::getInstance() { return g_liveApplication; }

}  // namespace engine
