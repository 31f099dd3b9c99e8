// Small scenes for the frame send's drawn-pixel tests: screen-space quads with
// positions, normals, vertex colours and a texture coordinate per texture
// type, their user-data table, textures of one or two colours, and a reader
// of the commands a piece of the send records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/zk/zk.h"
#include "sdk/zk/zk_commands.h"

namespace glplattest {

// The 2-D space is 640 x 480, the frame buffer 640 x 448.
inline int ScreenRow(float y) { return static_cast<int>(y * 448.0f / 480.0f); }

// Registers an 8 x 8 texture whose left four columns are `left` and right
// four `right` (0xRRGGBB, opaque), once per name.
inline void HalvesTexture(const char* name, u32 left, u32 right) {
  const u32 handle = glHash(name);
  if (glx_GetTex(handle, false, false) != nullptr) return;
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(8, 8, ZKTex_RGBA8, 1, /*keepLinear=*/true, /*mainHeap=*/false);
  for (u32 i = 0; i < 64; ++i) {
    const u32 rgb = (i % 8) < 4 ? left : right;
    texture->m_pLinear[i * 4 + 0] = static_cast<u8>(rgb >> 16);
    texture->m_pLinear[i * 4 + 1] = static_cast<u8>(rgb >> 8);
    texture->m_pLinear[i * 4 + 2] = static_cast<u8>(rgb);
    texture->m_pLinear[i * 4 + 3] = 255;
  }
  texture->Swizzle(true);
  texture->Prepare();
  ASSERT_TRUE(glx_AddTex(handle, texture));
}

inline void OneColourTexture(const char* name, u32 rgb) { HalvesTexture(name, rgb, rgb); }

// A user-data block of the type, in frame memory, put into the table: one
// holding a count and that many records, or one payload.
template <typename Record>
Record* AddUserRecords(void** table, eGLUserData type, u32 count) {
  void* block = glUserAlloc(type, 4 + count * sizeof(Record), /*resource=*/false);
  EXPECT_NE(block, nullptr);
  table[type] = block;
  auto* payload = static_cast<u8*>(glUserGetData(block));
  *reinterpret_cast<u32*>(payload) = count;
  return reinterpret_cast<Record*>(payload + 4);
}
template <typename Payload>
Payload* AddUserPayload(void** table, eGLUserData type) {
  void* block = glUserAlloc(type, sizeof(Payload), /*resource=*/false);
  EXPECT_NE(block, nullptr);
  table[type] = block;
  return static_cast<Payload*>(glUserGetData(block));
}

// A quad over the screen rectangle (x0, y0) to (x1, y1) at depth 0, facing the
// viewer (+z), drawn in order without indices, no culling, depth or blending.
struct SceneQuad {
  float positions[4][3];
  float normals[4][3];
  u32 colours[4];
  s16 uvs[GLTT_Num][4][2] = {};
  glModelStream streams[3 + GLTT_Num];
  void* table[GLUD_Num] = {};
  glModelPacket packet = {};

  SceneQuad(float x0, float y0, float x1, float y1, u32 rgba, const char* program, u8 texconfig) {
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const u8 bytes[4] = {static_cast<u8>(rgba >> 24), static_cast<u8>(rgba >> 16), static_cast<u8>(rgba >> 8),
                         static_cast<u8>(rgba)};
    for (int i = 0; i < 4; ++i) {
      positions[i][0] = corners[i][0];
      positions[i][1] = corners[i][1];
      positions[i][2] = 0.0f;
      normals[i][0] = 0.0f;
      normals[i][1] = 0.0f;
      normals[i][2] = 1.0f;
      std::memcpy(&colours[i], bytes, 4);
    }
    glSetDefaultState(false);
    packet.state = *gl_GetCurrentStateBundle();
    packet.state.program = glGetProgram(program);
    packet.state.texconfig = texconfig;
    Raster(GLS_Culling, GLC_None);
    Raster(GLS_DepthTest, 0);
    Raster(GLS_DepthWrite, 0);
    packet.numVertices = 4;
    packet.primType = GLP_QuadList;
    u8 n = 0;
    streams[n++] = glModelStream{positions, GLStream_Position, 12};
    streams[n++] = glModelStream{normals, GLStream_Normal, 12};
    streams[n++] = glModelStream{colours, GLStream_Colour, 4};
    for (u32 type = 0; type < GLTT_Num; ++type)
      if ((texconfig & (1u << type)) != 0)
        streams[n++] = glModelStream{uvs[type], static_cast<u8>(GLStream_Diffuse + type), 4};
    packet.numStreams = n;
    packet.streams = streams;
  }

  void Normal(float x, float y, float z) {
    for (auto& v : normals) v[0] = x, v[1] = y, v[2] = z;
  }
  // Every corner's coordinate of the type (10 fractional bits).
  void Uv(eGLTextureType type, float u, float v) {
    for (auto& c : uvs[type]) c[0] = static_cast<s16>(u * 1024.0f), c[1] = static_cast<s16>(v * 1024.0f);
  }
  void Texture(eGLTextureType type, const char* name) { packet.state.texture[type] = glHash(name); }
  void Raster(eGLState field, u32 value) { glSetRasterState(packet.state.raster, field, value); }
  void TextureState(eGLTextureState field, u32 value) { glSetTextureState(packet.state.texturestate, field, value); }

  // User-data blocks of the packet (AddUserRecords, AddUserPayload).
  template <typename Record>
  Record* AddRecords(eGLUserData type, u32 count) {
    packet.userData = table;
    return AddUserRecords<Record>(table, type, count);
  }
  template <typename Payload>
  Payload* Add(eGLUserData type) {
    packet.userData = table;
    return AddUserPayload<Payload>(table, type);
  }
};

// The commands a piece of code sends, recorded as a display list instead of
// reaching the processor: for what the processor here does not draw.
class CommandRecord {
public:
  void Begin() { ZKBeginDisplayList(m_Buffer, sizeof m_Buffer); }
  void End() {
    const u32 size = ZKEndDisplayList();
    m_Commands.clear();
    for (u32 at = 0; at + ZK_CMD_HEADER <= size;) {
      const u8 op = m_Buffer[at];
      u16 length;
      std::memcpy(&length, m_Buffer + at + 1, sizeof length);
      if (op == ZKOP_NOP && length == 0) break;   // the list's padding
      m_Commands.push_back(Command{op, m_Buffer + at + ZK_CMD_HEADER, length});
      at += ZK_CMD_HEADER + length;
    }
  }
  // The payloads of every command of the kind, in order.
  template <typename Payload>
  std::vector<Payload> All(u8 op) const {
    std::vector<Payload> out;
    for (const Command& c : m_Commands) {
      if (c.op != op) continue;
      Payload p;
      std::memcpy(&p, c.payload, sizeof p < c.length ? sizeof p : c.length);
      out.push_back(p);
    }
    return out;
  }

private:
  struct Command {
    u8 op;
    const u8* payload;
    u16 length;
  };
  alignas(32) u8 m_Buffer[64 * 1024] = {};
  std::vector<Command> m_Commands;
};

}  // namespace glplattest
