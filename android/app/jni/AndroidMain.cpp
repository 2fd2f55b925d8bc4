// The game's main function on Android, called by SDL's activity on its game thread after the
// libraries have loaded. By then JNI_OnLoad has stored the VM, routed the bridge to the JNI host
// and created the application; this runs it in SDL's full-screen window until the activity ends.
#include "app/GameApplication.h"

#include <engine/FileUtils.h>
#include <engine/Platform.h>

extern "C" int SDL_main(int, char**) {
    GameApplication* application = getGameApplication();
    if (!application) return 1;
    // Relative names are read from the APK's assets folder by SDL's file access.
    engine::FileUtils::getInstance()->setAssetRoots({""});
    return engine::runWindowLoop(*application, engine::WindowOptions());
}
