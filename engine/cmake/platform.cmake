# The platform loops on top: the application object and the headless and window loops.
list(APPEND ENGINE_SOURCES
  src/platform/Application.cpp
  src/platform/FramePacer.cpp
  src/platform/HeadlessPlatform.cpp
  src/platform/PlatformCore.cpp
  src/platform/ShortTimeSlices.cpp
  src/platform/WindowLayout.cpp
  src/platform/WindowPlatform.cpp
)
