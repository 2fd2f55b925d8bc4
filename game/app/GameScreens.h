// The game's table of scene makers for Navigation: the title, the play scene and the result
// screen.
#pragma once

// Registers the table; the application does it when it is made, and a world that builds scenes
// without the application does it too.
void registerGameScreens();
