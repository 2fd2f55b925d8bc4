// The receiver of the pause and loading overlay's buttons. Every report does nothing unless the
// receiver overrides it: the play scene answers the pause menu's three buttons, the stage select
// the loading screen's start button.
#pragma once

class PauseDelegate {
public:
    virtual ~PauseDelegate() = default;
    // Back to the game.
    virtual void restartTouched() {}
    // Back to the title.
    virtual void titleTouched() {}
    // The maker's other apps.
    virtual void moreAppsTouched() {}
    // The loading screen's start button.
    virtual void playTouched() {}
};
