# vornack-assetcheck: loads asset files with the engine's loaders and prints JSON summaries.
add_executable(vornack-assetcheck
  ${CMAKE_CURRENT_SOURCE_DIR}/assetcheck/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/assetcheck/JsonWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/assetcheck/AssetSummaries.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/assetcheck/AssetRender.cpp
)
target_link_libraries(vornack-assetcheck PRIVATE vornack_engine SDL2::SDL2)
target_compile_options(vornack-assetcheck PRIVATE ${VORNACK_WARNINGS})
target_compile_definitions(vornack-assetcheck PRIVATE VORNACK_ASSET_DIR="${VORNACK_ASSET_DIR}")
