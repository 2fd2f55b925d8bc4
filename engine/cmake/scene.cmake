# The scene: nodes, layers, scenes and the view, the director and scheduler, actions, events and
# touch input, and the engine scope.
list(APPEND ENGINE_SOURCES
  src/scene/Action.cpp
  src/scene/ActionManager.cpp
  src/scene/CatmullRomTo.cpp
  src/scene/CompositeActions.cpp
  src/scene/Director.cpp
  src/scene/EaseActions.cpp
  src/scene/EngineScope.cpp
  src/scene/EventDispatcher.cpp
  src/scene/Events.cpp
  src/scene/InstantActions.cpp
  src/scene/Layer.cpp
  src/scene/Machinery.cpp
  src/scene/MoveActions.cpp
  src/scene/Node.cpp
  src/scene/PropertyActions.cpp
  src/scene/Scene.cpp
  src/scene/Scheduler.cpp
  src/scene/TouchInput.cpp
  src/scene/View.cpp
)
