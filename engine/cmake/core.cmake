# Engine core: value types, reference counting, the scene graph, time and the director.
list(APPEND ENGINE_SOURCES
  src/core/Types.cpp
  src/core/DeterministicMath.cpp
  src/core/Ref.cpp
  src/core/NumberText.cpp
  src/core/Value.cpp
  src/core/Node.cpp
  src/core/Layer.cpp
  src/core/Scene.cpp
  src/core/View.cpp
  src/core/Director.cpp
  src/core/EngineScope.cpp
  src/core/Scheduler.cpp
  src/core/TouchInput.cpp
)
