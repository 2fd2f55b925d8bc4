# The base: logging, files, the saved store, value types, numbers and text, reference counting,
# property lists and decompression.
list(APPEND ENGINE_SOURCES
  src/base/DeterministicMath.cpp
  src/base/FileUtils.cpp
  src/base/Inflate.cpp
  src/base/Log.cpp
  src/base/NumberText.cpp
  src/base/PlistReader.cpp
  src/base/Ref.cpp
  src/base/Types.cpp
  src/base/UserDefault.cpp
  src/base/Utf8.cpp
  src/base/Value.cpp
  src/base/ZstdDecompress.cpp
)
