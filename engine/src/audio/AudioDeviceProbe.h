// Opening SDL's audio without side effects the game does not want.
#pragma once

#include <string>

namespace engine {

// Starts SDL's audio subsystem on `driver` (null: SDL's own choice, or SDL_AUDIODRIVER) and opens
// the mixer on it. False, with SDL's or the mixer's reason in `reason`, when either fails (the
// subsystem is stopped again then).
//
// While it runs, alsa-lib's error printer is muted: without a sound card it writes a dozen
// "ALSA lib ..." lines to standard error for one failed open, and the caller reports the failure
// in one line of its own. Where audio is the first SDL subsystem to start, it also starts SDL's
// events without SDL's SIGINT / SIGTERM handlers: those turn the signals into SDL_QUIT events,
// which only a window loop reads, so a headless process would ignore them.
bool openAudioDevice(int sampleRate, int bufferFrames, const char* driver, std::string& reason);

}  // namespace engine
