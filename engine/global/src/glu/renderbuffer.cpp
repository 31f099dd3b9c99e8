// The render buffer and its tweak table.
#include "engine/global/src/glu/renderbuffer.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"

bool g_bDumpAllocation = false;
bool GLRenderBuffer::m_bInstance = false;

#if !TZ_RELEASE
namespace {

// Title minimums are the depths of the holding folders: "Render" is at 1, so
// the folders nest as Render/Engine/GLRenderBuffer.
Tweakable glrb_tweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "GLRenderBuffer", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bDumpAllocation, "g_bDumpAllocation", 0.0f, 0.0f, 0.0f, nullptr},
};

// The table is there before the tweaker builds its menus.
struct RenderBufferTweakRegistration {
  RenderBufferTweakRegistration() {
    TweakRegister("Render", glrb_tweaks, static_cast<int>(sizeof(glrb_tweaks) / sizeof(glrb_tweaks[0])),
                  /*runtime=*/false);
  }
} s_RenderBufferTweakRegistration;

}  // namespace
#endif

GLRenderBuffer glRenderBuffer;

GLRenderBuffer::GLRenderBuffer() { m_bInstance = true; }

GLRenderBuffer::~GLRenderBuffer() {
  while (!m_drawableData.IsEmpty()) tzFree(m_drawableData.RemoveStart());
}
