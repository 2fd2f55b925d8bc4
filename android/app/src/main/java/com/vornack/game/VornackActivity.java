package com.vornack.game;

import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's Android activity. SDL's activity owns the window, the surface, input and the game
 * thread; it loads the libraries below in order and starts the game by calling SDL_main in the
 * last one. The game reaches the platform through the static methods of {@link VornackHost} (the
 * class path the native bridge calls), which hand every call to this activity's services.
 */
public class VornackActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "vornack_jni"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // Before the libraries load: the game may call the host as soon as it launches.
        VornackHost.setServices(new AndroidServices(this));
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        VornackHost.setServices(null);
        super.onDestroy();
    }
}
