// The shared font table: the four font files the screens pick by index.
//   0 "fonts/Tamsel_Basic.ttf"          TrueType     title layout, result score labels
//   1 "fonts/time_font_white.fnt"       bitmap font  (not used by any screen)
//   2 "fonts/ending_font.fnt"           bitmap font  result layout, game-over distance label
//   3 "fonts/PixelMplus10-Regular.ttf"  TrueType     stage select, play-screen percentage label
#pragma once

constexpr int FONT_FILE_COUNT = 4;
extern const char* const fontFiles[FONT_FILE_COUNT];
