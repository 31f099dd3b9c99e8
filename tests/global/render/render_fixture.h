// What the drawable tests share: the GL core started over a small graphics
// memory with the application's shared blocks made, a world with a shadow
// light above the pitch as the current world, models built by hand (floats
// or 16-bit positions, normals and colours of the case's choosing), and what
// a view holds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "global/src/gamerender/shoottoscoremeter.h"
#include "global/src/glapp/glapp.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/renderunit.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "tests/support/gl_test_drawn.h"

namespace rendertest {

using gldrawntest::DrawnIn;

// A world that loads nothing: the light sets and ramps are the case's.
class BareWorld : public World {
public:
  BareWorld() : World("render_test") {}
  eTerrain GetTerrainType(const tzVector3&) override { return T_Grass; }
  bool DoLoad() override { return true; }
  bool DoInitialize() override { return true; }
};

// One vertex of a hand-made packet.
struct Vertex {
  tzVector3 position;
  tzVector3 normal = tzVector3{0.0f, 0.0f, 1.0f};
  u8 alpha = 255;
};

// A model of packets made from vertices, owning its arrays.
class HandModel {
public:
  struct Packet {
    std::vector<Vertex> vertices;
    bool fixedPositions = false;   // 16-bit positions, 7 fractional bits
    bool normals = true;
    bool colours = true;
    u8 glossLevel = 63;
    bool glossTexture = false;
  };

  explicit HandModel(const std::vector<Packet>& packets, u32 id = 0) {
    m_Model.numPackets = static_cast<u32>(packets.size());
    m_Model.id = id;
    m_Model.pad = 0;
    m_Packets.resize(packets.size());
    m_Streams.resize(packets.size());
    m_Data.resize(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) Build(i, packets[i]);
    m_Model.packets = m_Packets.data();
  }
  HandModel(const HandModel&) = delete;
  HandModel& operator=(const HandModel&) = delete;

  glModel* Get() { return &m_Model; }
  // The alpha of vertex v's colour in packet p, as the model's own stream holds it.
  u8 Alpha(std::size_t p, std::size_t v) const { return m_Data[p].colours[v * 4 + 3]; }

private:
  struct Data {
    std::vector<u8> positions;
    std::vector<s8> normals;
    std::vector<u8> colours;
  };

  void Build(std::size_t i, const Packet& in) {
    Data& d = m_Data[i];
    glModelPacket& p = m_Packets[i];
    std::memset(&p, 0, sizeof p);
    const std::size_t n = in.vertices.size();
    const u8 positionStride = in.fixedPositions ? 6 : 12;
    d.positions.resize(n * positionStride);
    for (std::size_t v = 0; v < n; ++v) {
      const tzVector3& at = in.vertices[v].position;
      if (in.fixedPositions) {
        const s16 q[3] = {static_cast<s16>(at.x * 128.0f), static_cast<s16>(at.y * 128.0f), static_cast<s16>(at.z * 128.0f)};
        std::memcpy(&d.positions[v * 6], q, sizeof q);
      } else {
        std::memcpy(&d.positions[v * 12], at.e, 12);
      }
      const tzVector3& nn = in.vertices[v].normal;
      d.normals.push_back(static_cast<s8>(nn.x * 64.0f));
      d.normals.push_back(static_cast<s8>(nn.y * 64.0f));
      d.normals.push_back(static_cast<s8>(nn.z * 64.0f));
      for (u8 c : {u8{200}, u8{200}, u8{200}, in.vertices[v].alpha}) d.colours.push_back(c);
    }
    std::vector<glModelStream>& streams = m_Streams[i];
    streams.push_back(glModelStream{d.positions.data(), GLStream_Position, positionStride});
    if (in.normals) streams.push_back(glModelStream{d.normals.data(), GLStream_Normal, 3});
    if (in.colours) streams.push_back(glModelStream{d.colours.data(), GLStream_Colour, 4});
    p.numVertices = static_cast<u16>(n);
    p.primType = GLP_TriList;
    p.numStreams = static_cast<u8>(streams.size());
    p.streams = streams.data();
    p.state.program = GL_HANDLE_NONE;
    p.state.matrix = GL_MATRIX_INVALID;
    for (u32& t : p.state.texture) t = GL_HANDLE_NONE;
    p.state.texture[GLTT_Diffuse] = glGetTexture("test/diffuse");
    p.state.texconfig = GLTT_Diffuse_bit;
    if (in.glossTexture) {
      p.state.texture[GLTT_Gloss] = glGetTexture("test/gloss");
      p.state.texconfig = static_cast<u8>(p.state.texconfig | GLTT_Gloss_bit);
    }
    glSetTextureState(p.state.texturestate, GLTS_GlossLevel, in.glossLevel);
  }

  glModel m_Model{};
  std::vector<glModelPacket> m_Packets;
  std::vector<std::vector<glModelStream>> m_Streams;
  std::vector<Data> m_Data;
};

// A packet of one triangle at the points, facing up.
inline HandModel::Packet Triangle(const tzVector3& a, const tzVector3& b, const tzVector3& c) {
  HandModel::Packet p;
  p.vertices = {Vertex{a}, Vertex{b}, Vertex{c}};
  return p;
}

inline tzMatrix4 Translation(f32 x, f32 y, f32 z) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(tzVector3{x, y, z});
  return m;
}

inline tzMatrix4 MatrixOf(u32 handle) {
  tzMatrix4 m;
  m.SetIdentity();
  glGetMatrix(handle, m);
  return m;
}

inline f32 Opacity(const glModelPacket* packet) {
  f32 opacity = -1.0f;
  if (glUserHasType(GLUD_Translucent, packet))
    std::memcpy(&opacity, glUserGetData(packet->userData[GLUD_Translucent]), sizeof opacity);
  return opacity;
}

// Every packet drawn in any view.
inline std::size_t DrawnAnywhere() {
  std::size_t n = 0;
  for (int v = 0; v < GLV_Num; ++v) n += DrawnIn(static_cast<eGLView>(v)).size();
  return n;
}

// The GL core started once, the shared blocks made, and for every case a new
// frame, the default switches, and a bare world (with one shadow light at
// (4, 2, 10) and light sets built) as the current world.
class RenderTest : public gldrawntest::DrawnTest {
protected:
  // Once for the executable: the shared blocks live in the resource memory
  // that a second start of the graphics memory would take back.
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    DrawnTest::SetUpTestSuite();
    glAppStartup();
    started = true;
  }
  void SetUp() override {
    DrawnTest::SetUp();
    glplatFrameAllocNextFrame();
    m_World = std::make_unique<BareWorld>();
    AddLight(1, tzVector3{4.0f, 2.0f, 10.0f}, LF_SHADOW | LF_SPECULAR);
    m_World->CreateLightUserData();
    m_World->m_pShadowLight = m_World->GetShadowLight(tzVector3{}, 100.0f);
    WorldManager::s_World = m_World.get();
    // Distinct ramps, so a case can tell which one a packet took.
    m_World->m_WorldLightRamp = glGetTexture("test/worldramp");
    m_World->m_ObjectLightRamp = glGetTexture("test/objectramp");
    m_World->m_PlayerLightRamp = glGetTexture("test/playerramp");
    tzMatrix4 view = Translation(0.0f, 0.0f, 0.0f);
    const u32 handle = glAllocMatrix();
    glSetMatrix(handle, view);
    for (int v = 0; v < GLV_Num; ++v) glViewSetViewMatrix(static_cast<eGLView>(v), handle);
  }
  void TearDown() override {
    WorldManager::s_World = nullptr;
    m_World.reset();
    g_bEnableDrawableModel = g_bModelTextureLighting = g_bLightDynamicObjects = g_bDrawLitObjects = true;
    g_bDrawSpecularObjects = g_bCalculateFresnel = g_bDrawObjectsWithPlanarShadows = true;
    g_bEnableDrawableTMModel = g_bEnableDrawableSkinModel = g_bSkinModelTextureLighting = true;
    g_bDrawPlanarShadows = g_bBallGlow = true;
    DrawableModel::sbBallShadowDisabled = false;
    sfPlanarShadowOpacity = 0.3f;
    sfCoPlanarZ = 0.1f;
    DrawnTest::TearDown();
  }

  LightObject* AddLight(u32 hash, const tzVector3& at, u32 flags) {
    LightObject* light = new LightObject;
    light->m_uHashID = hash;
    light->m_v3Position = at;
    light->m_fIntensity = 1.0f;
    light->m_Colour = tzFloatColour{{1.0f, 1.0f, 1.0f, 1.0f}};
    light->m_uEmitFlags = flags;
    m_World->m_lightMap.Add(hash, light);
    return light;
  }

  // A drawable of the model in the world, at the position.
  std::unique_ptr<DrawableModel> Drawable(glModel* model, const tzVector3& at = tzVector3{}, u32 creation = 0) {
    auto d = std::make_unique<DrawableModel>(model, nullptr, false);
    d->m_pWorldContext = m_World.get();
    d->m_uObjectCreationFlags = creation;
    d->m_worldMatrix = Translation(at.x, at.y, at.z);
    return d;
  }

  std::unique_ptr<BareWorld> m_World;
};

}  // namespace rendertest
