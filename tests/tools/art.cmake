# The asset pipeline's checks (tools/art). They run under Debian's interpreter, which has PIL,
# and need sox and lame (scripts/setup.sh installs all three).
set(VORNACK_ART_DIR ${PROJECT_SOURCE_DIR}/tools/art)
set(VORNACK_ART_PYTHON /usr/bin/python3)
set(VORNACK_ART_ENV "PYTHONDONTWRITEBYTECODE=1;VORNACK_ASSETS=${VORNACK_ASSET_DIR}")

# Every frame name the code can ask for is in the sheet it must come from, and the sheets are sound.
add_test(NAME assets.frame_names
  COMMAND ${VORNACK_ART_PYTHON} ${VORNACK_ART_DIR}/check_names.py --assets ${VORNACK_ASSET_DIR})
# The writers (packer, texture and sheet formats, name check) and the committed pictures, fonts,
# particle file and sounds against the art direction's rules.
add_test(NAME assets.pipeline
  COMMAND ${VORNACK_ART_PYTHON} -m unittest discover -s ${VORNACK_ART_DIR} -p "test_*.py")
# A fresh run of the pipeline reproduces the committed files byte for byte.
add_test(NAME assets.up_to_date
  COMMAND ${VORNACK_ART_PYTHON} ${VORNACK_ART_DIR}/build_assets.py --check --out ${VORNACK_ASSET_DIR})
set_tests_properties(assets.frame_names assets.pipeline assets.up_to_date PROPERTIES
  ENVIRONMENT "${VORNACK_ART_ENV}" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
# Every deadly picture keeps its colours apart from the harmless tiles and backgrounds, for normal
# vision and under simulated protanopia and deuteranopia.
add_test(NAME assets.hazard_colours
  COMMAND ${VORNACK_ART_PYTHON} ${VORNACK_ART_DIR}/check_hazards.py --assets ${VORNACK_ASSET_DIR})
set_tests_properties(assets.hazard_colours PROPERTIES
  ENVIRONMENT "${VORNACK_ART_ENV}" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
