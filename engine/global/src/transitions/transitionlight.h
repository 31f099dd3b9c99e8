// The light rig of a modelled transition: up to three directional and three
// point lights and an ambient colour that fades from white to the authored
// colour over the run.  The three blocks are laid out as the graphics layer's
// user-data blocks (type word, then payload) and attached to the models'
// packets by address, so a change of the scaled ambient reaches the next
// drawing without attaching again.
//
// Transitions-file block, after "light", up to "end" (colours 0 to 255;
// a number missing at the end of a line leaves its field as it was):
//   ambient r g b
//   directional x y z r g b
//   point x y z r g b radius
//   scale start end            ambient weight at the start and end (0 white, 1 authored)
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"

class SimpleParser;

// ---- constants ------------------------------------------------------------------------

// Lights of each kind a rig holds.
constexpr u32 TRANSITION_LIGHTS_PER_KIND = 3;
// A point light's reach unless its line gives one.
constexpr f32 TRANSITION_POINT_RADIUS = 200.0f;

// ---- the rig ---------------------------------------------------------------------------------------

class TransitionLight {
public:
  // Scales 0, no lights, black ambient.
  TransitionLight();

  // Reads a light block up to its "end".  A fourth light of a kind is
  // refused and reported.
  void LoadFromParser(SimpleParser* parser);
  // Attaches the ambient block to every packet, and the directional and
  // point blocks when they hold lights.
  void AttachToModel(glModel* model);
  // Detaches the same kinds from every packet.
  void DetachFromModel(glModel* model);
  // The ambient in force at progress t: start to end scale, held to 0 .. 1,
  // between white (0) and the authored colour (1).
  void ApplyLight(f32 t);

  f32 m_fStartScale;
  f32 m_fEndScale;
  u32 m_nDirType;                                                    // GLUD_DirectionalLight
  u32 m_nDirLights;
  GLDirectionalLightUserData m_Directionals[TRANSITION_LIGHTS_PER_KIND];
  u32 m_nPointType;                                                  // GLUD_Light
  u32 m_nPointLights;
  GLLightUserData m_PointLights[TRANSITION_LIGHTS_PER_KIND];
  u32 m_nAmbientType;                                                // GLUD_Ambient
  tzFloatColour m_ScaledAmbient;                                     // in force this frame
  tzFloatColour m_Ambient;                                           // as read
};
