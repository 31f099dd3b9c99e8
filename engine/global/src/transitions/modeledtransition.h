// Modelled transitions: an authored 3-D animation played over the picture.
// A set of models rides on the nodes of a skeleton moved by a keyframed
// animation (keys at 30 a second), optionally lit by a light rig of its own,
// optionally with an effect on every leaf node, optionally with every model's
// outline drawn as a closed line, and optionally grabbing the picture into the
// grab texture in its first frame so that the models can show it.
//
// Transitions-file block, after "model <name>", up to "end" (whole comment
// lines are skipped; a '#' later in a line is an ordinary word here):
//   name <set>                 loads "transitions/<set>.glg" (a model per
//                              skeleton node, named as the node's joint),
//                              "art/transitions/<set>.sanim" and ".shier"
//   texture <name>             replaces every packet's first texture
//   screengrab                 grabs the picture in the first frame of a run
//   effect <group>             an effect of the group on every leaf node
//   outline                    draws every model's outline ...
//   outline_colour r g b a     ... in this colour (opaque white unless given)
//   program <name>             every packet's program ("_" for blanks)
//   light ... end              a light rig (transitionlight.h)
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/global/src/transitions/transitionlight.h"

class cSHierarchy;
class cSAnim;
class cPoseAccumulator;
class cPN_SAnimController;
class EmissionController;

// ---- constants ------------------------------------------------------------------------

// The program every packet gets unless the block names one.
constexpr const char* MODELED_TRANSITION_PROGRAM = "3d unlit";
// The outlines' texture and program.
constexpr const char* MODELED_OUTLINE_TEXTURE = "global/white";
constexpr const char* MODELED_OUTLINE_PROGRAM = "3d unlit";
// The layer of GLV_Transitions3D the outlines go to.
constexpr u32 MODELED_OUTLINE_LAYER = 2;
// Longest program name the block may give.
constexpr int MODELED_PROGRAM_NAME_LENGTH = 127;
// A position stream of this stride holds three floats a vertex; any other
// holds three 16-bit fixed-point numbers with 7 fraction bits.
constexpr u32 MODELED_FLOAT_POSITION_STRIDE = 12;
constexpr f32 MODELED_FIXED_POSITION_SCALE = 0.0078125f;

// ---- the shared model store ---------------------------------------------------------------------

// A model set loaded once for the whole run.
struct TransitionModelStore {
  glModel* pModels;
  u32 nModels;
};

// Every model set loaded by a modelled transition, by glHash of its name;
// the sets are never unloaded.
extern tzAVLTree<u32, TransitionModelStore> g_ModelInventory;

// ---- the transition ---------------------------------------------------------------------------

class ModeledScreenTransition : public ScreenTransition {
public:
  // No models, no texture, the unlit program, identity placement, no effect,
  // no light, no outline.
  ModeledScreenTransition();
  // Everything it owns; the models stay in the store.
  ~ModeledScreenTransition() override;

  ModeledScreenTransition(const ModeledScreenTransition&) = delete;
  ModeledScreenTransition& operator=(const ModeledScreenTransition&) = delete;

  // Reads a "model" block up to its "end" and prepares the models' packets.
  // A block without "name", or whose files do not load, makes a transition
  // that finishes at once (reported).
  void LoadFromParser(SimpleParser* parser);
  // Loads the model set, animation and skeleton of the name; what does not
  // load is reported and left null.
  void Load(const char* name);

  // Advances the player and poses the skeleton; moves the effects.
  void Update(f32 dt) override;
  // Places every model on its node and attaches it to the 3-D view (the view
  // given is not used), arms or clears the grab, draws the outlines.
  void Render(eGLView view) override;
  // Without a player, or once it holds its last key (time exactly 1.0).
  bool IsFinished() override;
  f32 Time() const override;
  // The player made (or back at time 0), the grab armed, the effects started.
  void Reset() override;
  // Destroys the player.
  void Cancel() override;
  // The animation's keys over 30; 0 without an animation.
  f32 GetTransitionLength() override;
#if !TZ_RELEASE
  void DoSanityCheck() override;
#endif

  // The outline of one packet of model `model` as this frame poses it, in
  // drawing order (without the closing point); false when it has none.
  bool OutlinePoints(u32 model, const glModelPacket& packet, Vector<tzVector3>& points) const;

  glModel* m_pModels;
  u32 m_nModels;
  cSHierarchy* m_pSkeleton;
  cSAnim* m_pAnim;
  u8* m_pSkelFile;                   // the loaded files, owned
  u8* m_pAnimFile;
  u32 m_nTexture;                    // replaces the first texture; GL_HANDLE_NONE for none
  cPoseAccumulator* m_pPoseAccumulator;
  cPN_SAnimController* m_pPoseTree;  // from Reset to Cancel
  tzMatrix4 m_mWorldMatrix;
  bool m_bScreenGrab;
  bool m_bEnableGrab;
  int* m_pModelMap;                  // per model: its skeleton node, -1 when none (not drawn)
  TransitionLight* m_pLight;
  u32 m_nProgram;
  char m_EffectName[64];
  EmissionController** m_Effects;    // one slot per leaf node
  int m_nEffects;
  bool m_RenderOutline;
  tzColour m_OutlineColour;

  // The 3-D view the models are drawn in; the game's view set-up chooses it.
  static eGLView s_3DView;

private:
  // The packets' states once the block is read.
  void PreparePackets();
  // Draws every model's outline.
  void RenderOutlines();
};

// ---- helpers ------------------------------------------------------------------------------------

// count plus the number of leaf nodes (nodes without children) below and at node.
int GetNumLeafNodesInHierarchy(const cSHierarchy& skeleton, int node, int count);
// Walks the subtree of node depth first, children in order: the k-th leaf
// (from `index`) pairs with effect slot k; a live effect moves to its leaf's
// position, an ended one is cleared.  Returns the next slot.
int UpdateEffectsFromLeafNodes(cPoseAccumulator& pose, EmissionController** effects, const cSHierarchy& skeleton,
                               int index, int node);
// Reorders the points in place into an outline: the nearest point to the
// first (within a squared distance of 9999) second, then each next point the
// one most nearly straight ahead of the direction of travel.
void ShuffleIntoOutline(tzVector3* points, int count);
