// The how-to-play page the title opens over itself: a full-screen backing that is one big button
// and the help picture on top. A tap anywhere fades it out and removes it; it tells the host when
// the help page shows and when the title shows again. Being modal, it swallows every touch its
// own children do not take.
#pragma once

#include "play/ModalLayer.h"

class HelpLayer : public ModalLayer {
public:
    static constexpr int TAG_BACK_MENU = 1;
    static constexpr int TAG_PICTURE = 2;

    // A new, initialised overlay (autoreleased), or null when initialisation fails.
    static HelpLayer* create();
    // Builds the backing button and the picture and reports the help screen to the host; false
    // only when the engine's layer initialisation fails.
    bool init() override;

    // The backing's callback: fades the overlay's parts out; the first fade to end removes it.
    void closeHelp(engine::Ref* sender);
    // Removes the overlay from its parent with clean-up and reports the title screen to the host.
    void removeHelp();

protected:
    HelpLayer() = default;
};
