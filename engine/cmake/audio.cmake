# Sound effects and music.
list(APPEND ENGINE_SOURCES
  src/audio/AudioDeviceProbe.cpp
  src/audio/AudioEngine.cpp
  src/audio/EffectDecoder.cpp
  src/audio/MixerLibrary.cpp
)
