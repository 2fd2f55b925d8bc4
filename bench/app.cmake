# The application: one frame of each screen around the runs drawn off-screen at 640 x 1136 (the
# program's headless frame), building each screen, and parsing a long input script.
vornack_add_bench(app_bench ${CMAKE_CURRENT_LIST_DIR}/app/AppBench.cpp)
