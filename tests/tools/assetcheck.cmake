# vornack-assetcheck on the shipped assets and on broken ones.
vornack_add_test(assetcheck_tests
  ${CMAKE_CURRENT_LIST_DIR}/AssetCheckTest.cpp
)
add_dependencies(assetcheck_tests vornack-assetcheck)
vornack_target_command(assetcheck_command vornack-assetcheck)
target_compile_definitions(assetcheck_tests PRIVATE ASSETCHECK_PATH="${assetcheck_command}")
