/*
 * Holds one process-wide scale factor, 1 until setContentScale replaces it.
 */
#include <engine/ContentScale.h>

namespace engine {

namespace {

float g_contentScale = 1.0f;

}  // namespace

float getContentScale() { return g_contentScale; }

void setContentScale(float factor) { g_contentScale = factor; }

}  // namespace engine
