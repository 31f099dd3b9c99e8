// Scripted transitions: reading the block and drawing the quad.
#include "engine/global/src/transitions/scriptedtransition.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/colourblendtransition.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "sdk/os/os.h"

namespace {

// Below this length the modifiers see progress 0.
constexpr f32 kShortestScript = 0.00001f;

}  // namespace

// The null list and zero count let the destructor, Cancel and a first InitializeFromParser run
// their loops over nothing.
ScriptedScreenTransition::ScriptedScreenTransition()
    : m_pModifiers(nullptr),
      m_nModifiers(0),
      m_fLength(0.0f),
      m_fCurrentTime(0.0f),
      m_nTexture(glHash(TRANSITION_WHITE_TEXTURE)),
      m_eTimeLine(TIME_LINEAR) {}

ScriptedScreenTransition::~ScriptedScreenTransition() {
  for (int i = 0; i < m_nModifiers; ++i) delete m_pModifiers[i];
  delete[] m_pModifiers;
}

// Each match allocates a new object that the caller owns; InitializeFromParser either stores it in
// the list or deletes it.
TransitionModifierInterface* ScriptedScreenTransition::GetModifierFromName(const char* name) {
  using namespace TransitionModifiers;
  if (std::strcmp(name, "modelscale") == 0) return new ScaleModel;
  if (std::strcmp(name, "texturescale") == 0) return new ScaleTexture;
  if (std::strcmp(name, "modelshift") == 0) return new TranslateModel;
  if (std::strcmp(name, "textureshift") == 0) return new TranslateTexture;
  if (std::strcmp(name, "modelrotate") == 0) return new RotateModel;
  if (std::strcmp(name, "texturerotate") == 0) return new RotateTexture;
  if (std::strcmp(name, "colour") == 0) return new ColourBlend;
  if (std::strcmp(name, "screenblur") == 0) return new ScreenBlur;
  if (std::strcmp(name, "screengrab") == 0) return new ScreenGrab;
  return nullptr;
}

void ScriptedScreenTransition::InitializeFromParser(SimpleParser* parser) {
  // One slot more than the block may fill, so the screen mapping still fits behind 26 modifiers.
  TransitionModifierInterface* list[SCRIPTED_TRANSITION_MAX_MODIFIERS + 1];
  int n = 0;
  bool refusedModifiers = false;
  // The loop ends at "end" or when the tokens run out. A word that no branch knows is passed over
  // alone, so the next word is tried as a keyword.
  while (const char* token = parser->NextToken(true)) {
    if (std::strcmp(token, "end") == 0) break;
    if (std::strcmp(token, "length") == 0) {
      if (TransitionReadNumbers(*parser, &m_fLength, 1, "length") != 1)
        OSReport("transitions: refused \"length\" without its seconds\n");
    } else if (std::strcmp(token, "texture") == 0) {
      TransitionReadTexture(*parser, &m_nTexture);
    } else if (std::strcmp(token, "time") == 0) {
      const char* word = parser->NextTokenOnLine(true);
      if (word == nullptr) {
        OSReport("transitions: refused \"time\" without its word\n");
      } else if (std::strcmp(word, "linear") == 0) {
        m_eTimeLine = TIME_LINEAR;
      } else if (std::strcmp(word, "accelerate") == 0) {
        m_eTimeLine = TIME_ACCEL;
      } else if (std::strcmp(word, "decelarate") == 0) {
        m_eTimeLine = TIME_DECEL;
      }
    } else if (TransitionModifierInterface* modifier = GetModifierFromName(token)) {
      char keyword[TRANSITION_NAME_BUFFER];
      // The keyword is copied before the modifier reads on, because the report below needs it
      // after the parser has moved past the token.
      TransitionCopyName(keyword, sizeof(keyword), token);
      // The modifier reads its line even when the list is full, so its numbers are not left behind
      // for the keyword loop. One that fails here takes no slot and does not count towards the 26.
      if (!modifier->InitializeFromParser(parser)) {
        delete modifier;
      } else if (n == SCRIPTED_TRANSITION_MAX_MODIFIERS) {
        // The flag limits the report to the first surplus modifier of a block; later ones are
        // deleted silently.
        if (!refusedModifiers) {
          OSReport("transitions: a transition holds %d modifiers: refused \"%s\" and the ones after it\n",
                   SCRIPTED_TRANSITION_MAX_MODIFIERS, keyword);
        }
        refusedModifiers = true;
        delete modifier;
      } else {
        list[n++] = modifier;
      }
    }
  }
  // Added whatever the block held, so even an empty block gets a quad in screen units. It has to
  // be last because the other modifiers work in the -1 to 1 space.
  list[n++] = new TransitionModifiers::ToScreenCoordinates;
  // A second block read into the same transition replaces the first's list.
  for (int i = 0; i < m_nModifiers; ++i) delete m_pModifiers[i];
  delete[] m_pModifiers;
  m_pModifiers = new TransitionModifierInterface*[n];
  for (int i = 0; i < n; ++i) m_pModifiers[i] = list[i];
  m_nModifiers = n;
}

// The modifiers are cleaned up but not destroyed, so the same list can serve another run.
void ScriptedScreenTransition::Cancel() {
  for (int i = 0; i < m_nModifiers; ++i) m_pModifiers[i]->Cleanup();
}

f32 ScriptedScreenTransition::ShapedTime() const {
  // The test keeps a zero or tiny length out of the division. With length 2 and time 0.5, t is
  // 0.25: linear gives 0.25, accelerate 0.0625 and decelerate 0.5.
  const f32 t = m_fLength > kShortestScript ? m_fCurrentTime / m_fLength : 0.0f;
  switch (m_eTimeLine) {
    case TIME_ACCEL: return t * t;
    case TIME_DECEL: return std::sqrt(t);
    default: return t;
  }
}

void ScriptedScreenTransition::BuildQuad(glPoly2& quad) {
  // Texture coordinates start out equal to the positions, centred on 0, so texture scales work
  // about the middle of the picture. The screen mapping later brings them to 0 to 1.
  static const tzVector2 corners[GL_POLY_CORNERS] = {
      {{{-1.0f, -1.0f}}}, {{{-1.0f, 1.0f}}}, {{{1.0f, 1.0f}}}, {{{1.0f, -1.0f}}}};
  tzColour white;
  white.Set(255, 255, 255, 255);
  for (int i = 0; i < GL_POLY_CORNERS; ++i) {
    quad.pos[i] = corners[i];
    quad.uv[i] = corners[i];
    quad.c[i] = white;
  }
  quad.z = -1.0f;
  const f32 t = ShapedTime();
  // Order matters: a corner at 1 scaled by 2 and then shifted by 0.5 lands at 2.5, while shifting
  // first gives 3. The call can also change a modifier's own state and the views' filters
  // (ScreenGrab), so building an extra quad uses up a pending grab.
  for (int i = 0; i < m_nModifiers; ++i) m_pModifiers[i]->ApplyModifier(quad, t);
}

void ScriptedScreenTransition::Render(eGLView view) {
  // The defaults go in first so the texture, clamp and blend choices below are made on top of
  // them; both state handles are taken after those choices and before the quad is attached.
  glSetDefaultState(false);
  glSetCurrentTexture(m_nTexture, GLTT_Diffuse);
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glPoly2 quad;
  BuildQuad(quad);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTextureState(glHandleizeTextureState());
  quad.Attach(view, 0, nullptr, GL_HANDLE_NONE);
}
