// The modelled transitions' light rig.
#include "engine/global/src/transitions/transitionlight.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "sdk/os/os.h"

// Each block is its type word followed by the payload the graphics layer
// reads: the light blocks' payloads start with their count.
static_assert(offsetof(TransitionLight, m_nDirLights) == offsetof(TransitionLight, m_nDirType) + 4 &&
                  offsetof(TransitionLight, m_Directionals) == offsetof(TransitionLight, m_nDirType) + 8 &&
                  offsetof(TransitionLight, m_nPointLights) == offsetof(TransitionLight, m_nPointType) + 4 &&
                  offsetof(TransitionLight, m_PointLights) == offsetof(TransitionLight, m_nPointType) + 8 &&
                  offsetof(TransitionLight, m_ScaledAmbient) == offsetof(TransitionLight, m_nAmbientType) + 4,
              "the light blocks are laid out as user-data blocks");

namespace {

// Colours are written as 0 to 255 in the block and held as 0 to 1; the reader multiplies by 255 to
// offer a current value as the default.
constexpr f32 kColourScale = 1.0f / 255.0f;

tzFloatColour Opaque(f32 r, f32 g, f32 b) { return tzFloatColour{{r, g, b, 1.0f}}; }

}  // namespace

// The type words are set here and not touched by the reader. With both scales at 0, ApplyLight
// yields white until a block is loaded.
TransitionLight::TransitionLight()
    : m_fStartScale(0.0f),
      m_fEndScale(0.0f),
      m_nDirType(GLUD_DirectionalLight),
      m_nDirLights(0),
      m_nPointType(GLUD_Light),
      m_nPointLights(0),
      m_nAmbientType(GLUD_Ambient),
      m_ScaledAmbient(Opaque(0.0f, 0.0f, 0.0f)),
      m_Ambient(Opaque(0.0f, 0.0f, 0.0f)) {
  for (GLDirectionalLightUserData& d : m_Directionals) {
    d.direction = tzVector3{{{0.0f, 0.0f, 0.0f}}};
    d.colour = Opaque(0.0f, 0.0f, 0.0f);
  }
  for (GLLightUserData& p : m_PointLights) {
    p.worldPosition = tzVector3{{{0.0f, 0.0f, 0.0f}}};
    p.colour = Opaque(0.0f, 0.0f, 0.0f);
    // Intensity and inner radius have no number in a "point" line, so the values given here stay
    // in force.
    p.intensity = 1.0f;
    p.innerRadius = 0.0f;
    p.outerRadius = TRANSITION_POINT_RADIUS;
  }
}

void TransitionLight::LoadFromParser(SimpleParser* parser) {
  // A block without a "scale" line shows the authored ambient for the whole run. Only the scales
  // are reset here: lights from an earlier block stay and count towards the limit.
  m_fStartScale = 1.0f;
  m_fEndScale = 1.0f;
  while (const char* token = parser->NextToken(true)) {
    if (std::strcmp(token, "end") == 0) break;
    if (std::strcmp(token, "ambient") == 0) {
      // The current colour is put back into file units as the default, and only the channels
      // actually read are stored. "ambient 128 64" sets red to about 0.502 and green to about
      // 0.251 and leaves blue alone.
      f32 v[3] = {m_Ambient.c[0] * 255.0f, m_Ambient.c[1] * 255.0f, m_Ambient.c[2] * 255.0f};
      const int n = TransitionReadNumbers(*parser, v, 3, "ambient");
      for (int c = 0; c < n; ++c) m_Ambient.c[c] = v[c] * kColourScale;
    } else if (std::strcmp(token, "directional") == 0) {
      if (m_nDirLights == TRANSITION_LIGHTS_PER_KIND) {
        OSReport("transitions: a light holds %u directional lights: refused another\n", TRANSITION_LIGHTS_PER_KIND);
        // The refused light's numbers are skipped with its line, so they do not come back as
        // keywords.
        TransitionSkipLine(*parser);
        continue;
      }
      GLDirectionalLightUserData& light = m_Directionals[m_nDirLights];
      // The free slot's own values stand in for numbers the line leaves out: no direction and
      // black, as the constructor set them.
      f32 v[6] = {light.direction.x, light.direction.y, light.direction.z,
                  light.colour.c[0] * 255.0f, light.colour.c[1] * 255.0f, light.colour.c[2] * 255.0f};
      TransitionReadNumbers(*parser, v, 6, "directional");
      light.direction = tzVector3{{{v[0], v[1], v[2]}}};
      light.colour = Opaque(v[3] * kColourScale, v[4] * kColourScale, v[5] * kColourScale);
      const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // The direction is stored at unit length: 0 3 4 has length 5 and becomes 0, 0.6, 0.8. A zero
      // vector is left as it is, which avoids dividing by zero, and the light still takes a slot.
      if (length > 0.0f) {
        light.direction = tzVector3{{{v[0] / length, v[1] / length, v[2] / length}}};
      } else {
        OSReport("transitions: a directional light without a direction shines nowhere\n");
      }
      // The count is raised once the slot is filled. It is also the first payload word of the
      // block and decides whether AttachToModel attaches it.
      ++m_nDirLights;
    } else if (std::strcmp(token, "point") == 0) {
      if (m_nPointLights == TRANSITION_LIGHTS_PER_KIND) {
        OSReport("transitions: a light holds %u point lights: refused another\n", TRANSITION_LIGHTS_PER_KIND);
        TransitionSkipLine(*parser);
        continue;
      }
      GLLightUserData& light = m_PointLights[m_nPointLights];
      // A line that stops before the radius keeps the constructor's reach of 200.
      f32 v[7] = {light.worldPosition.x,       light.worldPosition.y,       light.worldPosition.z,
                  light.colour.c[0] * 255.0f,  light.colour.c[1] * 255.0f,  light.colour.c[2] * 255.0f,
                  light.outerRadius};
      TransitionReadNumbers(*parser, v, 7, "point");
      light.worldPosition = tzVector3{{{v[0], v[1], v[2]}}};
      light.colour = Opaque(v[3] * kColourScale, v[4] * kColourScale, v[5] * kColourScale);
      light.outerRadius = v[6];
      ++m_nPointLights;
    } else if (std::strcmp(token, "scale") == 0) {
      // A single number changes only the start: "scale 0" runs from white at the start to the
      // authored colour at the end.
      f32 v[2] = {m_fStartScale, m_fEndScale};
      TransitionReadNumbers(*parser, v, 2, "scale");
      m_fStartScale = v[0];
      m_fEndScale = v[1];
    }
  }
}

void TransitionLight::AttachToModel(glModel* model) {
  for (u32 p = 0; p < model->numPackets; ++p) {
    glModelPacket* packet = &model->packets[p];
    // The address of the type word stands for the whole block, so the rig must stay alive and in
    // place while it is attached.
    glUserAttach(&m_nAmbientType, packet, true);
    if (m_nDirLights > 0) glUserAttach(&m_nDirType, packet, true);
    if (m_nPointLights > 0) glUserAttach(&m_nPointType, packet, true);
  }
}

// The same count tests as in AttachToModel choose what to detach, so the counts must not change
// between the two calls.
void TransitionLight::DetachFromModel(glModel* model) {
  for (u32 p = 0; p < model->numPackets; ++p) {
    glModelPacket* packet = &model->packets[p];
    glUserDetach(GLUD_Ambient, packet);
    if (m_nDirLights > 0) glUserDetach(GLUD_DirectionalLight, packet);
    if (m_nPointLights > 0) glUserDetach(GLUD_Light, packet);
  }
}

void TransitionLight::ApplyLight(f32 t) {
  f32 s = m_fStartScale * (1.0f - t) + m_fEndScale * t;
  // Written as a negated test so that a scale that is not a number also becomes 0.
  if (!(s > 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  // The result is computed afresh from the authored colour, so repeated calls do not build up. An
  // authored 0.2 with scales 0 to 1 at t 0.5 gives 0.2 x 0.5 + 0.5 = 0.6.
  for (int c = 0; c < 3; ++c) m_ScaledAmbient.c[c] = m_Ambient.c[c] * s + (1.0f - s);
  m_ScaledAmbient.c[3] = 1.0f;
}
