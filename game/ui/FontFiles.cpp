/*
 * Holds the font paths; their order must match the indices screens use.
 */
#include "ui/FontFiles.h"

const char* const fontFiles[FONT_FILE_COUNT] = {
    "fonts/Tamsel_Basic.ttf",
    "fonts/time_font_white.fnt",
    "fonts/ending_font.fnt",
    "fonts/PixelMplus10-Regular.ttf",
};
