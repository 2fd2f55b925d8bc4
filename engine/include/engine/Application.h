// The application base: the three lifecycle hooks the platform calls.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    // The one live application, or null.
    static Application* getInstance();

    // Prepares the screen and runs the first scene; false aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
