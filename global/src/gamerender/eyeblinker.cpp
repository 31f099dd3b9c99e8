// A character's eye blinker.
#include "global/src/gamerender/eyeblinker.h"

#include <cstdio>

#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"

const f32 BlinkTimes[NUM_BLINK_STATES] = {1.25f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 60.0f};

namespace {

// The eye textures' name patterns, filled with the name twice and a number.
const char* const kEyePatterns[] = {"%s/%s_eye_%d", "%s/%s_eye%d", "%s/%seye_%d"};

// One draw in five makes the next open period a double blink's short gap.
constexpr f32 kDoubleBlinkChance = 0.2f;
constexpr f32 kShortGap = 1.0f / 15.0f;
constexpr f32 kShortGapSpread = 1.0f / 15.0f;   // +- 1/30
constexpr f32 kLongGap = 1.2f;
constexpr f32 kLongGapSpread = 1.0f;            // +- 0.5

// The handle of the pattern's texture number n, or GL_HANDLE_NONE when it
// is not loaded.
u32 LoadedEyeTexture(const char* pattern, const char* name, int n) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, name, name, n);
  const u32 handle = glGetTexture(text);
  return glTextureLoad(handle) ? handle : GL_HANDLE_NONE;
}

}  // namespace

Blinker::Blinker(const char* szBaseName, u32 model0Hash, const GLMaterialList* pMaterials0,
                 const GLMaterialList* pMaterials1, u32 eyesHash)
    : m_uModel0Hash(model0Hash), m_pMats{pMaterials0, pMaterials1}, m_uEyesHash(eyesHash) {
  const char* name = szBaseName != nullptr ? szBaseName : "";
  for (int i = 0; i < NUM_BLINK_STATES; ++i) m_fBlinkTimes[i] = BlinkTimes[i];

  for (int i = 0; i < 2; ++i) {
    if (m_pMats[i] == nullptr) continue;
    m_uMatsHash[i] = m_pMats[i]->m_uHashID;
    m_bInventoryMats[i] = glInventory.GetMaterialList(m_uMatsHash[i]) == m_pMats[i];
  }
  m_pEyes[0] = pMaterials0 != nullptr ? pMaterials0->FindMaterial(eyesHash) : nullptr;
  if (m_pEyes[0] == nullptr) {
    tDebugPrintManager::Print(DC_RENDER, "%s has no eyes on material 0\n", name);
    return;
  }
  if (pMaterials1 != nullptr) {
    m_pEyes[1] = pMaterials1->FindMaterial(eyesHash);
    if (m_pEyes[1] == nullptr) m_pMats[1] = nullptr;
  }

  for (u32& texture : m_Textures) texture = GL_HANDLE_NONE;
  for (const char* pattern : kEyePatterns) {
    for (int n = 0; n <= 1; ++n) {
      const u32 open = LoadedEyeTexture(pattern, name, n);
      if (open == GL_HANDLE_NONE) continue;
      m_Textures[Blink_Open] = open;
      m_Textures[Blink_HalfClosed] = LoadedEyeTexture(pattern, name, n + 1);
      m_Textures[Blink_Closed] = LoadedEyeTexture(pattern, name, n + 2);
      break;
    }
    if (m_Textures[Blink_Open] != GL_HANDLE_NONE) break;
  }
  if (m_Textures[Blink_Open] == GL_HANDLE_NONE || m_Textures[Blink_HalfClosed] == GL_HANDLE_NONE ||
      m_Textures[Blink_Closed] == GL_HANDLE_NONE) {
    tDebugPrintManager::Print(DC_RENDER, "Error: %s not properly configured for blinking.\n", name);
    return;
  }
  m_Textures[Blink_HalfOpen] = m_Textures[Blink_HalfClosed];
  m_fTime = 0.0f;
  m_State = Blink_Open;
  m_bJustDoubleBlinked = false;
  m_bValid = true;
}

void Blinker::Update(f32 dt) {
  if (!m_bValid) return;
  m_fTime += dt;
  if (m_fTime <= m_fBlinkTimes[m_State]) return;
  m_fTime = 0.0f;
  if (m_State == Blink_Open) {
    if (!m_bJustDoubleBlinked && RandomizedValue(0.5f, 1.0f) < kDoubleBlinkChance) {
      m_fBlinkTimes[Blink_Open] = RandomizedValue(kShortGap, kShortGapSpread);
      m_bJustDoubleBlinked = true;
    } else {
      m_fBlinkTimes[Blink_Open] = RandomizedValue(kLongGap, kLongGapSpread);
      m_bJustDoubleBlinked = false;
    }
  }
  m_State = static_cast<eBlinkState>((m_State + 1) % NUM_BLINK_STATES);
}

void Blinker::Blink(glModel* model) {
  if (!m_bValid || model == nullptr) return;
  // The eye entry is found in its list each time, and an inventory's list in
  // the inventory: its level may have been dropped and loaded again since the
  // blinker was made, so what was kept from then may be freed.
  const int which = model->id == m_uModel0Hash ? 0 : 1;
  const GLMaterialList* materials = m_pMats[which];
  if (materials != nullptr && m_bInventoryMats[which]) materials = glInventory.GetMaterialList(m_uMatsHash[which]);
  const GLMaterialEntry* eyes = materials != nullptr ? materials->FindMaterial(m_uEyesHash) : nullptr;
  if (eyes == nullptr) return;
  const u32 texture = m_Textures[m_State];
  // Disc data may name packets past the model's end: only the model's own
  // packets are changed.
  for (u32 i = 0; i < eyes->numPackets; ++i) {
    const u64 p = static_cast<u64>(eyes->packetIndex) + i;
    if (p >= model->numPackets) {
      if (!m_bReportedBadPackets) {
        tDebugPrintManager::Print(DC_RENDER, "Blinker: eye packets %u to %u pass the model's %u packets\n",
                                  eyes->packetIndex, eyes->packetIndex + eyes->numPackets - 1, model->numPackets);
        m_bReportedBadPackets = true;
      }
      break;
    }
    glModelPacket& packet = model->packets[p];
    packet.state.texture[GLTT_Diffuse] = texture;
    packet.state.texconfig |= GLTT_Diffuse_bit;
  }
}
