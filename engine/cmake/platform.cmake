# Logging, files, the saved store, the application object and the platform loops.
list(APPEND ENGINE_SOURCES
  src/platform/Log.cpp
  src/platform/FileUtils.cpp
  src/platform/UserDefault.cpp
  src/platform/Application.cpp
  src/platform/PlatformCore.cpp
  src/platform/HeadlessPlatform.cpp
  src/platform/WindowLayout.cpp
  src/platform/FramePacer.cpp
  src/platform/WindowPlatform.cpp
)
