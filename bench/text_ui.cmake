# Labels re-rendering their text and particle systems stepping and drawing, on the null backend.
vornack_add_bench(text_ui_bench ${CMAKE_CURRENT_LIST_DIR}/text_ui/TextUiBench.cpp)
