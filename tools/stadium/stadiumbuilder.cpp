// md_stadiumbuilder: the generated stadium geometry, textures and placements.
#include "tools/stadium/stadiumbuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/common/toolio.h"

namespace tools::stadium {

namespace {

using glg::GlgPacket;
using glg::GlgVertex;
using glt::GltFormat;
using glt::GltTexture;

constexpr float kPi = 3.14159265358979f;
constexpr float L = STADIUM_GOAL_LINE_X;
constexpr float W = STADIUM_SIDE_LINE_Y;
constexpr float R = STADIUM_CORNER_RADIUS;
constexpr float kLineWidth = 0.12f;
constexpr float kLineHeight = 0.03f;
constexpr float kCentreCircle = 3.0f;
constexpr float kPitchMargin = 2.0f;
constexpr float kGroundSize = 70.0f;
constexpr float kStandGap = 3.0f;
constexpr int kStandTiers = 6;
constexpr float kTierRise = 1.2f;
constexpr float kTierDepth = 1.6f;
constexpr float kSkyRadius = 400.0f;
constexpr float kCloudHeight = 150.0f;
constexpr float kCloudRadius = 380.0f;
constexpr float kPlaneHeight = 4.0f;
// The nets' grid cell, metres.
constexpr float kNetCell = 0.5f;
// Texture coordinates repeat every this many metres.
constexpr float kTextureMetres = 4.0f;
// The crowd's strip repeats across a stand every this many metres.
constexpr float kCrowdMetres = 16.0f;
// The big screen: its picture's size, its lower edge and its frame, metres.
constexpr float kScreenWidth = 8.0f;
constexpr float kScreenHeight = 6.0f;
constexpr float kScreenBottom = 11.0f;
constexpr float kScreenFrame = 0.3f;

struct V3 {
  float x, y, z;
};

// Triangles of one packet, in world coordinates until the model is placed.
struct Mesh {
  GlgPacket packet;
  Rgb colour{255, 255, 255};
  std::uint8_t alpha = 255;

  Mesh(const std::string& texture, const Rgb& c) : colour(c) {
    packet.primitive = glg::GlgPrimitive::TriList;
    packet.streams = glg::GLG_NORMALS | glg::GLG_COLOURS | glg::GLG_TEXCOORDS;
    packet.program = "3d unlit";
    packet.diffuse = texture;
    packet.culling = 0;
  }

  void Vertex(const V3& p, const V3& n, float u, float v) {
    GlgVertex vert;
    vert.position[0] = p.x;
    vert.position[1] = p.y;
    vert.position[2] = p.z;
    vert.normal[0] = n.x;
    vert.normal[1] = n.y;
    vert.normal[2] = n.z;
    vert.colour[0] = colour.r;
    vert.colour[1] = colour.g;
    vert.colour[2] = colour.b;
    vert.colour[3] = alpha;
    vert.uv[0] = u;
    vert.uv[1] = v;
    packet.vertices.push_back(vert);
  }

  // Corners a, b, c, d in order round the quad, texture (0, 0) at a to (u, v) at c.
  void Quad(const V3& a, const V3& b, const V3& c, const V3& d, float u, float v) {
    const V3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z};
    V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0) n = V3{n.x / len, n.y / len, n.z / len};
    // Triangles without area (a corner's zero-length run, the dome's apex)
    // are left out.
    if (Area(a, b, c) > 0) {
      Vertex(a, n, 0, 0);
      Vertex(b, n, u, 0);
      Vertex(c, n, u, v);
    }
    if (Area(a, c, d) > 0) {
      Vertex(a, n, 0, 0);
      Vertex(c, n, u, v);
      Vertex(d, n, 0, v);
    }
  }

  static float Area(const V3& a, const V3& b, const V3& c) {
    const V3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    return std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2;
  }

  // A flat strip on the ground from p to q, `width` wide, at height z.
  void GroundStrip(float x0, float y0, float x1, float y1, float width, float z) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Quad({x0 - nx, y0 - ny, z}, {x1 - nx, y1 - ny, z}, {x1 + nx, y1 + ny, z}, {x0 + nx, y0 + ny, z}, 1, 1);
  }

  // An upright wall from (x0, y0) to (x1, y1) between heights z0 and z1.
  void Wall(float x0, float y0, float x1, float y1, float z0, float z1) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    Quad({x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y0, z1}, len / kTextureMetres, 1);
  }

  // An axis-aligned box.
  void Box(const V3& lo, const V3& hi) {
    const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {3, 2, 1, 0}};
    for (const auto& f : faces) Quad(c[f[0]], c[f[1]], c[f[2]], c[f[3]], 1, 1);
  }
};

// The boundary round the pitch: straight runs and the rounded corners, as a
// polyline of points (closed).  Gaps at the goal mouths are left to the callers.
std::vector<V3> Boundary(int cornerSegments) {
  std::vector<V3> points;
  const float cx[4] = {L - R, -(L - R), -(L - R), L - R};
  const float cy[4] = {W - R, W - R, -(W - R), -(W - R)};
  for (int k = 0; k < 4; ++k) {
    for (int s = 0; s <= cornerSegments; ++s) {
      const float a = (k * 90.0f + 90.0f * s / cornerSegments) * kPi / 180.0f;
      points.push_back({cx[k] + R * std::cos(a), cy[k] + R * std::sin(a), 0});
    }
  }
  return points;
}

Rgb Tint(const Rgb& c, float r, float g, float b) {
  const auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
  return Rgb{ch(c.r * r), ch(c.g * g), ch(c.b * b)};
}

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  const auto ch = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x + (y - x) * t + 0.5f); };
  return Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// ---- textures ----------------------------------------------------------------------------

GltTexture Texture(const std::string& name, GltFormat format, std::uint32_t w, std::uint32_t h) {
  GltTexture t;
  t.name = name;
  t.format = format;
  t.image.width = w;
  t.image.height = h;
  t.image.rgba.assign(std::size_t(w) * h * 4, 255);
  return t;
}

void Put(GltTexture& t, std::uint32_t x, std::uint32_t y, const Rgb& c, std::uint8_t a = 255) {
  std::uint8_t* p = &t.image.rgba[(std::size_t(y) * t.image.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = a;
}

// A fixed sequence for the crowd's dots: the same content on every build.
std::uint32_t Scramble(std::uint32_t n) {
  n ^= n >> 16;
  n *= 0x7FEB352Du;
  n ^= n >> 15;
  n *= 0x846CA68Bu;
  n ^= n >> 16;
  return n;
}

std::vector<GltTexture> Textures(const StadiumSpec& s, const Rgb& grass, const Rgb& boards, const Rgb& stands) {
  std::vector<GltTexture> out;
  GltTexture g = Texture(s.base + "/grass", GltFormat::RGB565, 32, 32);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) Put(g, x, y, x < 16 ? grass : Tint(grass, 0.86f, 0.9f, 0.86f));
  out.push_back(g);

  GltTexture b = Texture(s.base + "/boards", GltFormat::RGB565, 32, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      const bool band = y >= 2 && y < 6 && (x % 16) >= 3 && (x % 16) < 13;
      Put(b, x, y, band ? Rgb{240, 240, 240} : boards);
    }
  out.push_back(b);

  GltTexture c = Texture(s.base + "/crowd", GltFormat::RGB565, 32, 32);
  const Rgb shirts[4] = {stands, Tint(stands, 1.4f, 1.3f, 1.2f), Rgb{220, 200, 170}, Tint(stands, 0.6f, 0.6f, 0.7f)};
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) Put(c, x, y, shirts[Scramble(y * 32 + x) % 4]);
  out.push_back(c);

  // The big screen's own face, shown while no clip plays: dark, with a rim.
  GltTexture screen = Texture(s.base + "/screen", GltFormat::RGB565, 16, 16);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      Put(screen, x, y, (x == 0 || y == 0 || x == 15 || y == 15) ? Rgb{90, 90, 100} : Rgb{20, 22, 30});
  out.push_back(screen);

  GltTexture f = Texture(s.base + "/ground", GltFormat::RGB565, 8, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) Put(f, x, y, ((x + y) % 2) ? Rgb{96, 96, 100} : Rgb{104, 104, 108});
  out.push_back(f);

  GltTexture cl = Texture(s.base + "/clouds", GltFormat::IA8, 32, 32);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
      const std::uint8_t a = d < 1 ? static_cast<std::uint8_t>(160 * (1 - d)) : 0;
      Put(cl, x, y, Rgb{255, 255, 255}, a);
    }
  cl.bits[0] = 8;
  cl.bits[3] = 8;
  out.push_back(cl);

  // The light ramps of the lit objects and of the ball: the lit colour by
  // the light's intensity, dark to the texture's own colour (the ramp's
  // result is doubled).
  for (const char* ramp : {"/lightramp", "/playerlightramp"}) {
    GltTexture r = Texture(s.base + ramp, GltFormat::RGB565, 64, 8);
    const Rgb dark{34, 36, 44}, full{128, 128, 128};
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 64; ++x) Put(r, x, y, Mix(dark, full, x / 63.0f));
    out.push_back(r);
  }

  // The environment the glossy objects reflect, seen as a sphere map: sky
  // above the middle, floodlit stands round it, the pitch at the rim.
  GltTexture e = Texture(s.base + "/gloss", GltFormat::RGB565, 32, 32);
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) {
      const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
      const Rgb sky{200, 215, 235}, light{255, 250, 235};
      Put(e, x, y, d < 0.45f ? Mix(light, sky, d / 0.45f) : (d < 0.8f ? Mix(sky, stands, (d - 0.45f) / 0.35f) : grass));
    }
  out.push_back(e);
  return out;
}

// ---- models ---------------------------------------------------------------------------------

// A model placed by its vertices' centre: the packets move to the centre,
// the object gets the translation and the radius that holds every vertex.
void AddModel(StadiumContent& content, const StadiumSpec& s, const std::string& own, std::vector<GlgPacket> packets,
              std::uint32_t flags) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const GlgPacket& p : packets)
    for (const GlgVertex& v : p.vertices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v.position[k]);
        hi[k] = std::max(hi[k], v.position[k]);
      }
  const float c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  float radius = 0;
  for (GlgPacket& p : packets)
    for (GlgVertex& v : p.vertices) {
      for (int k = 0; k < 3; ++k) v.position[k] -= c[k];
      radius = std::max(radius, std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                          v.position[2] * v.position[2]));
    }
  const std::string name = s.base + "/" + wld::WldName(own);
  if (content.models.groups.empty()) content.models.groups.emplace_back();
  content.models.groups.front().models.push_back(glg::GlgModel{name, std::move(packets)});
  wld::WldObject object;
  object.name = name;
  object.model = name;
  object.flags = flags;
  object.radius = radius;
  object.matrix = wld::Translation(c[0], c[1], c[2]);
  content.world.objects.push_back(object);
}

void AddPitch(StadiumContent& content, const StadiumSpec& s, const Rgb& grass) {
  Mesh m(s.base + "/grass", Rgb{255, 255, 255});
  const int nx = 16, ny = 8;
  const float x0 = -(L + kPitchMargin), y0 = -(W + kPitchMargin);
  const float dx = 2 * (L + kPitchMargin) / nx, dy = 2 * (W + kPitchMargin) / ny;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const float ax = x0 + i * dx, ay = y0 + j * dy;
      m.Quad({ax, ay, 0}, {ax + dx, ay, 0}, {ax + dx, ay + dy, 0}, {ax, ay + dy, 0}, dx / kTextureMetres,
             dy / kTextureMetres);
    }
  (void)grass;
  AddModel(content, s, "pitch", {m.packet}, 0);

  Mesh lines("global/white", Rgb{235, 235, 235});
  const float z = kLineHeight;
  lines.GroundStrip(-L, -W, L, -W, kLineWidth, z);
  lines.GroundStrip(-L, W, L, W, kLineWidth, z);
  lines.GroundStrip(-L, -W, -L, W, kLineWidth, z);
  lines.GroundStrip(L, -W, L, W, kLineWidth, z);
  lines.GroundStrip(0, -W, 0, W, kLineWidth, z);
  for (int side = -1; side <= 1; side += 2) {
    const float gx = side * L, px = side * STADIUM_PENALTY_BOX_X, py = STADIUM_PENALTY_BOX_Y;
    lines.GroundStrip(px, -py, px, py, kLineWidth, z);
    lines.GroundStrip(gx, -py, px, -py, kLineWidth, z);
    lines.GroundStrip(gx, py, px, py, kLineWidth, z);
  }
  const int segments = 32;
  for (int k = 0; k < segments; ++k) {
    const float a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments;
    lines.GroundStrip(kCentreCircle * std::cos(a0), kCentreCircle * std::sin(a0), kCentreCircle * std::cos(a1),
                      kCentreCircle * std::sin(a1), kLineWidth, z);
  }
  lines.GroundStrip(-0.15f, 0, 0.15f, 0, 0.3f, z);
  AddModel(content, s, "pitchlines", {lines.packet}, STADIUM_FLAG_NO_FOG);

  Mesh ground(s.base + "/ground", Rgb{255, 255, 255});
  const float g = kGroundSize;
  ground.Quad({-g, -g, -0.02f}, {g, -g, -0.02f}, {g, g, -0.02f}, {-g, g, -0.02f}, 16, 16);
  AddModel(content, s, "ground", {ground.packet}, 0);
}

// A round rail along the top of the boards: a tube of a few sides round each
// run, its normals pointing out of the tube, so that its edges catch the
// environment more than its faces.
void AddRail(StadiumContent& content, const StadiumSpec& s, const std::vector<V3>& points, float mouth) {
  Mesh rail("global/white", Rgb{96, 100, 110});
  rail.packet.gloss = s.base + "/gloss";
  rail.packet.glossLevel = STADIUM_RAIL_GLOSS;
  const int sides = 6;
  const float r = STADIUM_RAIL_RADIUS, z = STADIUM_BOARD_HEIGHT + r;
  const auto run = [&](V3 a, V3 b) {
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0) return;
    // Across the run (horizontal) and up.
    const V3 across{-(b.y - a.y) / len, (b.x - a.x) / len, 0};
    for (int k = 0; k < sides; ++k) {
      const float t0 = 2 * kPi * k / sides, t1 = 2 * kPi * (k + 1) / sides;
      const auto ring = [&](const V3& at, float t) {
        return V3{at.x + across.x * r * std::cos(t), at.y + across.y * r * std::cos(t), z + r * std::sin(t)};
      };
      const auto normal = [&](float t) { return V3{across.x * std::cos(t), across.y * std::cos(t), std::sin(t)}; };
      const V3 p0 = ring(a, t0), p1 = ring(b, t0), p2 = ring(b, t1), p3 = ring(a, t1);
      const V3 n0 = normal(t0), n1 = normal(t1);
      rail.Vertex(p0, n0, 0, 0);
      rail.Vertex(p1, n0, len / kTextureMetres, 0);
      rail.Vertex(p2, n1, len / kTextureMetres, 1);
      rail.Vertex(p0, n0, 0, 0);
      rail.Vertex(p2, n1, len / kTextureMetres, 1);
      rail.Vertex(p3, n1, 0, 1);
    }
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const V3 a = points[i], b = points[(i + 1) % points.size()];
    const bool end = std::fabs(a.x - b.x) < 1e-3f && std::fabs(std::fabs(a.x) - L) < 1e-3f;
    if (end) {
      const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      run({a.x, lo, 0}, {a.x, -mouth, 0});
      run({a.x, mouth, 0}, {a.x, hi, 0});
      continue;
    }
    run(a, b);
  }
  AddModel(content, s, "boardrail", {rail.packet}, STADIUM_FLAG_ENV_SHINY);
}

void AddBoards(StadiumContent& content, const StadiumSpec& s, const Rgb& boards) {
  Mesh m(s.base + "/boards", Rgb{255, 255, 255});
  (void)boards;
  const std::vector<V3> points = Boundary(6);
  const float mouth = STADIUM_GOAL_WIDTH / 2;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const V3 a = points[i], b = points[(i + 1) % points.size()];
    // The goal mouths: the end runs stop at the posts.
    const bool end = std::fabs(a.x - b.x) < 1e-3f && std::fabs(std::fabs(a.x) - L) < 1e-3f;
    if (end) {
      const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      m.Wall(a.x, lo, a.x, -mouth, 0, STADIUM_BOARD_HEIGHT);
      m.Wall(a.x, mouth, a.x, hi, 0, STADIUM_BOARD_HEIGHT);
      continue;
    }
    m.Wall(a.x, a.y, b.x, b.y, 0, STADIUM_BOARD_HEIGHT);
  }
  AddModel(content, s, "boards", {m.packet}, 0);
  AddRail(content, s, points, mouth);
}

void AddGoals(StadiumContent& content, const StadiumSpec& s) {
  const float r = STADIUM_POST_RADIUS, h = STADIUM_GOAL_HEIGHT, w = STADIUM_GOAL_WIDTH / 2, d = STADIUM_GOAL_DEPTH;
  for (int side = 1; side >= -1; side -= 2) {
    // Grey enough that the floodlights and the specular light show on it.
    Mesh frame("global/white", Rgb{150, 155, 165});
    frame.packet.gloss = s.base + "/gloss";
    frame.packet.glossLevel = STADIUM_FRAME_GLOSS;
    const float x = side * L, back = side * (L + d);
    for (int post = -1; post <= 1; post += 2) frame.Box({x - r, post * w - r, 0}, {x + r, post * w + r, h});
    frame.Box({x - r, -w - r, h - r}, {x + r, w + r, h + r});
    const float bx0 = std::min(x, back), bx1 = std::max(x, back);
    for (int post = -1; post <= 1; post += 2) frame.Box({bx0, post * w - r / 2, h - r / 2}, {bx1, post * w + r / 2, h});
    AddModel(content, s, side > 0 ? "goal01" : "goal02", {frame.packet}, STADIUM_FLAG_SHINY);

    // The net: a grid round the side at -y, the back and the side at +y, one
    // indexed triangle strip of rows joined by repeated indices.  Normals
    // point out of the goal, away from a ball inside it; the texture repeats
    // every kNetCell metres.
    GlgPacket net;
    net.primitive = glg::GlgPrimitive::TriStrip;
    net.streams = glg::GLG_NORMALS | glg::GLG_COLOURS | glg::GLG_TEXCOORDS;
    net.program = "3d unlit";
    net.diffuse = "global/netmesh";
    net.blend = glg::GlgBlend::Standard;
    net.depthWrite = false;
    net.culling = 0;
    const V3 corners[4] = {{x, -w, 0}, {back, -w, 0}, {back, w, 0}, {x, w, 0}};
    const V3 outward[3] = {{0, -1, 0}, {static_cast<float>(side), 0, 0}, {0, 1, 0}};
    struct Column {
      V3 at, normal;
      float u;
    };
    std::vector<Column> columns;
    float u = 0;
    for (int k = 0; k < 3; ++k) {
      const V3 a = corners[k], b = corners[k + 1];
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      const int cells = std::max(1, static_cast<int>(std::lround(length / kNetCell)));
      for (int c = k == 0 ? 0 : 1; c <= cells; ++c) {
        const float f = static_cast<float>(c) / cells;
        V3 n = outward[k];
        // The corners between two runs take the mean of both normals.
        if (c == 0 && k > 0) n = V3{n.x + outward[k - 1].x, n.y + outward[k - 1].y, 0};
        if (c == cells && k < 2) n = V3{n.x + outward[k + 1].x, n.y + outward[k + 1].y, 0};
        const float nl = std::hypot(n.x, n.y);
        columns.push_back(Column{{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0}, {n.x / nl, n.y / nl, 0},
                                 u + length * f / kNetCell});
      }
      u += length / kNetCell;
    }
    const int rows = std::max(1, static_cast<int>(std::lround(h / kNetCell)));
    const int cols = static_cast<int>(columns.size());
    for (int row = 0; row <= rows; ++row) {
      for (const Column& column : columns) {
        GlgVertex v;
        v.position[0] = column.at.x;
        v.position[1] = column.at.y;
        v.position[2] = h * row / rows;
        v.normal[0] = column.normal.x;
        v.normal[1] = column.normal.y;
        v.normal[2] = 0;
        v.uv[0] = column.u;
        v.uv[1] = v.position[2] / kNetCell;
        net.vertices.push_back(v);
      }
    }
    const auto index = [&](int c, int row) { return static_cast<std::uint16_t>(row * cols + c); };
    for (int row = 0; row < rows; ++row) {
      if (row > 0) {
        // Two repeated indices join the rows with triangles of no area.
        net.indices.push_back(index(cols - 1, row));
        net.indices.push_back(index(0, row));
      }
      for (int c = 0; c < cols; ++c) {
        net.indices.push_back(index(c, row));
        net.indices.push_back(index(c, row + 1));
      }
    }
    AddModel(content, s, side > 0 ? "NetMesh" : "NetMesh01", {net}, 0);
  }
}

// One stand of tiers along a straight side: `along` is the unit direction of
// the run, `out` the unit direction away from the pitch, `length` long
// centred on `centre`.  Every face is a crowd face: t runs over one frame of
// the crowd's strip, the frame's top row at the face's top edge, and s
// repeats every kCrowdMetres.
Mesh Stand(const StadiumSpec& s, V3 centre, V3 along, V3 out, float length) {
  Mesh m(s.base + "/crowd", Rgb{255, 255, 255});
  const float hl = length / 2, u = length / kCrowdMetres;
  const auto at = [&](float a, float d, float z) {
    return V3{centre.x + along.x * a + out.x * d, centre.y + along.y * a + out.y * d, z};
  };
  const auto face = [&](const V3& a, const V3& b, const V3& c, const V3& d) {
    const std::size_t first = m.packet.vertices.size();
    m.Quad(a, b, c, d, u, STADIUM_CROWD_FRAME_T);
    for (std::size_t v = first; v < m.packet.vertices.size(); ++v)
      m.packet.vertices[v].uv[1] = STADIUM_CROWD_FRAME_T - m.packet.vertices[v].uv[1];
  };
  for (int t = 0; t < kStandTiers; ++t) {
    const float d0 = t * kTierDepth, d1 = d0 + kTierDepth;
    const float z0 = STADIUM_BOARD_HEIGHT + t * kTierRise, z1 = z0 + kTierRise;
    face(at(-hl, d0, z0), at(hl, d0, z0), at(hl, d0, z1), at(-hl, d0, z1));
    face(at(-hl, d0, z1), at(hl, d0, z1), at(hl, d1, z1), at(-hl, d1, z1));
  }
  const float back = kStandTiers * kTierDepth, top = STADIUM_BOARD_HEIGHT + kStandTiers * kTierRise;
  face(at(-hl, back, 0), at(hl, back, 0), at(hl, back, top + 2), at(-hl, back, top + 2));
  face(at(-hl, 0, 0), at(hl, 0, 0), at(hl, 0, STADIUM_BOARD_HEIGHT), at(-hl, 0, STADIUM_BOARD_HEIGHT));
  return m;
}

void AddStands(StadiumContent& content, const StadiumSpec& s) {
  const float side = W + kStandGap, end = L + STADIUM_GOAL_DEPTH + kStandGap;
  AddModel(content, s, "stand_far", {Stand(s, {0, side, 0}, {1, 0, 0}, {0, 1, 0}, 2 * L).packet},
           STADIUM_FLAG_CROWD);
  AddModel(content, s, "stand_near", {Stand(s, {0, -side, 0}, {1, 0, 0}, {0, -1, 0}, 2 * L).packet},
           STADIUM_FLAG_HIDE_SIDE | STADIUM_FLAG_CROWD);
  AddModel(content, s, "stand_east", {Stand(s, {end, 0, 0}, {0, 1, 0}, {1, 0, 0}, 2 * W).packet},
           STADIUM_FLAG_CROWD);
  AddModel(content, s, "stand_west", {Stand(s, {-end, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 2 * W).packet},
           STADIUM_FLAG_CROWD);
}

// The big screen above the east stand, facing the pitch: the screen itself
// (one packet, the big-screen object: every packet of it shows the clip's
// frame, the picture upright) and its frame and legs, a model of their own.
void AddBigScreen(StadiumContent& content, const StadiumSpec& s) {
  const float x = L + STADIUM_GOAL_DEPTH + kStandGap + kStandTiers * kTierDepth;
  const float hw = kScreenWidth / 2, z0 = kScreenBottom, z1 = kScreenBottom + kScreenHeight;
  Mesh screen(s.base + "/screen", Rgb{255, 255, 255});
  // Seen from the pitch (looking along +x) +y runs to the left: the
  // picture's left edge (s = 0) is at +y, its top row (t = 0) at the top.
  screen.Quad({x, hw, z1}, {x, -hw, z1}, {x, -hw, z0}, {x, hw, z0}, 1, 1);
  AddModel(content, s, "bigscreen", {screen.packet}, STADIUM_FLAG_BIG_SCREEN);

  Mesh frame("global/white", Rgb{60, 60, 66});
  const float t = kScreenFrame;
  frame.Box({x + 0.01f, -hw - t, z0 - t}, {x + 0.5f, hw + t, z1 + t});
  for (int side = -1; side <= 1; side += 2)
    frame.Box({x + 0.1f, side * (hw - 1) - 0.2f, 0}, {x + 0.5f, side * (hw - 1) + 0.2f, z0 - t});
  AddModel(content, s, "bigscreen_frame", {frame.packet}, 0);
}

// The goal light of the Grumbo stadium: a lamp box on the big screen's frame
// whose face is the two-frame texture animation "grumbo_stadium/goallight.ifl"
// (dark and lit), which runs while the goal light is on.  The other stadiums
// have none.
void AddGoalLight(StadiumContent& content, const StadiumSpec& s) {
  if (s.base != "grumbo_stadium") return;
  const std::string anim = s.base + "/goallight.ifl";
  const Rgb off{70, 10, 10}, on{255, 60, 40};
  for (int lit = 0; lit <= 1; ++lit) {
    GltTexture t = Texture(s.base + (lit ? "/goallight_on" : "/goallight_off"), GltFormat::RGB565, 8, 8);
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x) Put(t, x, y, lit ? on : off);
    content.textures.push_back(t);
  }
  glg::GlgTextureAnim light;
  light.name = anim;
  light.frames = {glg::GlgTextureFrame{s.base + "/goallight_off", 0.25f},
                  glg::GlgTextureFrame{s.base + "/goallight_on", 0.25f}};
  if (content.models.groups.empty()) content.models.groups.emplace_back();
  content.models.groups.front().textureAnims.push_back(light);

  const float x = L + STADIUM_GOAL_DEPTH + kStandGap + kStandTiers * kTierDepth;
  const float z0 = kScreenBottom + kScreenHeight + kScreenFrame;
  Mesh lamp(anim, Rgb{255, 255, 255});
  lamp.Box({x - 0.6f, -0.6f, z0}, {x + 0.6f, 0.6f, z0 + 1.2f});
  AddModel(content, s, "goallight", {lamp.packet}, 0);
}

void AddSky(StadiumContent& content, const StadiumSpec& s, const Rgb& top, const Rgb& horizon) {
  // A dome of rings from below the horizon to the top, coloured by height.
  Mesh m("global/white", Rgb{255, 255, 255});
  m.packet.depthWrite = false;
  const int rings = 8, segments = 24;
  const auto point = [&](int ring, int seg) {
    const float e = (-10.0f + 100.0f * ring / rings) * kPi / 180.0f;
    const float a = 2 * kPi * seg / segments;
    return V3{kSkyRadius * std::cos(e) * std::cos(a), kSkyRadius * std::cos(e) * std::sin(a), kSkyRadius * std::sin(e)};
  };
  for (int r = 0; r < rings; ++r) {
    const Rgb c0 = Mix(horizon, top, std::max(0.0f, static_cast<float>(r - 1) / rings));
    const Rgb c1 = Mix(horizon, top, std::max(0.0f, static_cast<float>(r) / rings));
    for (int k = 0; k < segments; ++k) {
      const std::size_t first = m.packet.vertices.size();
      const V3 lower = point(r, k);
      m.Quad(lower, point(r, k + 1), point(r + 1, k + 1), point(r + 1, k), 1, 1);
      // The ring's lower corners take its lower colour, the upper ones the upper.
      for (std::size_t v = first; v < m.packet.vertices.size(); ++v) {
        GlgVertex& vert = m.packet.vertices[v];
        const Rgb& c = vert.position[2] > lower.z + 1e-3f ? c1 : c0;
        vert.colour[0] = c.r;
        vert.colour[1] = c.g;
        vert.colour[2] = c.b;
      }
    }
  }
  AddModel(content, s, "skybox back", {m.packet}, STADIUM_FLAG_SKYBOX | STADIUM_FLAG_NO_LIGHT);

  Mesh clouds(s.base + "/clouds", Rgb{255, 255, 255});
  clouds.packet.blend = glg::GlgBlend::Standard;
  clouds.packet.depthWrite = false;
  const float c = kCloudRadius;
  clouds.Quad({-c, -c, kCloudHeight}, {c, -c, kCloudHeight}, {c, c, kCloudHeight}, {-c, c, kCloudHeight}, 12, 12);
  AddModel(content, s, "skybox clouds", {clouds.packet}, STADIUM_FLAG_SKYBOX | STADIUM_FLAG_NO_LIGHT);
}

wld::WldHelper Helper(const std::string& name, const wld::Matrix& matrix) {
  wld::WldHelper h;
  h.name = name;
  h.matrix = matrix;
  return h;
}

// Where the side-line characters stand and the objects that blow apart are:
// between the boards and the stands (the camera operators, the stand-up
// camera, the medic, the guard and the two benches), the TV truck behind a
// corner, the helicopter behind a goal and the blimp above the pitch.
void AddSidelineHelpers(StadiumContent& content, const StadiumSpec& s) {
  const float side = W + kStandGap * 0.5f;
  const float behind = L + STADIUM_GOAL_DEPTH + 3.0f;
  const struct {
    const char* name;
    float x, y, z;
  } kHelpers[] = {
      {"cameraguy01", -8.0f, -side, 0.0f},     {"cameraguy02", 8.0f, -side, 0.0f},
      {"standupcamera01", 0.0f, -side, 0.0f},  {"medic01", -4.0f, side, 0.0f},
      {"securityguard01", 4.0f, side, 0.0f},   {"tvtruck01", -behind, -W - 4.0f, 0.0f},
      {"blimp01", 0.0f, 0.0f, 30.0f},          {"bench1_01", -12.0f, side, 0.0f},
      {"bench2_01", 12.0f, side, 0.0f},        {"heli01", behind, W, 0.0f},
  };
  for (const auto& h : kHelpers)
    content.world.helpers.push_back(Helper(s.base + "/" + h.name, wld::Translation(h.x, h.y, h.z)));
}

void AddLightsAndHelpers(StadiumContent& content, const StadiumSpec& s, bool sunset) {
  const float lx = L + 10, ly = W + 10, lz = 25;
  const float corners[4][2] = {{lx, ly}, {-lx, ly}, {-lx, -ly}, {lx, -ly}};
  for (int k = 0; k < 4; ++k) {
    wld::WldLight light;
    light.name = s.base + "/floodlight0" + std::to_string(k + 1);
    light.intensity = 1.0f;
    light.attenStart = 40.0f;
    light.attenEnd = 120.0f;
    light.colour[0] = 1.0f;
    light.colour[1] = sunset ? 0.85f : 0.97f;
    light.colour[2] = sunset ? 0.7f : 0.9f;
    light.flags = k == 0 ? STADIUM_FLAG_SHADOW_LIGHT | STADIUM_FLAG_SPECULAR_LIGHT : 0;
    light.position[0] = corners[k][0];
    light.position[1] = corners[k][1];
    light.position[2] = lz;
    content.world.lights.push_back(light);
    wld::WldPathHelper flare;
    flare.path = std::string("lights/flare_") + (k % 2 == 0 ? "halo_0" : "glow_0") + std::to_string(k + 1);
    flare.matrix = wld::Translation(corners[k][0], corners[k][1], lz);
    content.world.pathHelpers.push_back(flare);
  }
  content.world.helpers.push_back(Helper(s.base + "/FieldCorner", wld::Translation(L, W, 0)));
  const float behind = L + STADIUM_GOAL_DEPTH;
  content.world.helpers.push_back(
      Helper(s.base + "/PenaltyCorner", wld::Translation(STADIUM_PENALTY_BOX_X, STADIUM_PENALTY_BOX_Y, 0)));
  content.world.helpers.push_back(
      Helper(s.base + "/fx_persistent_smoke_01", wld::Translation(0, W + kStandGap + kStandTiers * kTierDepth, 8)));
  content.world.helpers.push_back(Helper(s.base + "/fx_goal_fireworks_01", wld::Translation(behind, 0, 3)));
  content.world.helpers.push_back(Helper(s.base + "/fx_goal_confetti_02", wld::Translation(-behind, 0, 3)));
  for (int k = 0; k < 4; ++k) {
    wld::WldPathHelper flash;
    flash.path = "stands/fx_camera_flash0" + std::to_string(k + 1);
    flash.matrix = wld::Translation(-15.0f + 10.0f * k, W + kStandGap + 4.0f, STADIUM_BOARD_HEIGHT + 4.0f);
    content.world.pathHelpers.push_back(flash);
  }
  AddSidelineHelpers(content, s);
}

// Ball-only planes standing above the boards, facing the pitch.
void AddBoardPlanes(StadiumContent& content, const StadiumSpec& s) {
  struct Plane {
    const char* name;
    V3 centre, row0, row2;
    float width;
  };
  const float z = STADIUM_BOARD_HEIGHT + kPlaneHeight / 2;
  // Rows 0, 1 and 2 turn as x, y and z do (row 0 x row 1 = row 2).
  const Plane planes[4] = {{"plane_far", {0, W, z}, {1, 0, 0}, {0, -1, 0}, 2 * L},
                           {"plane_near", {0, -W, z}, {-1, 0, 0}, {0, 1, 0}, 2 * L},
                           {"plane_east", {L, 0, z}, {0, -1, 0}, {-1, 0, 0}, 2 * W},
                           {"plane_west", {-L, 0, z}, {0, 1, 0}, {1, 0, 0}, 2 * W}};
  for (const Plane& p : planes) {
    wld::WldElement e;
    // Rows: the width direction, up (the length direction), the normal.
    e.matrix = {p.row0.x, p.row0.y, p.row0.z, 0, 0, 0, 1, 0, p.row2.x, p.row2.y, p.row2.z, 0,
                p.centre.x, p.centre.y, p.centre.z, 1};
    e.name = p.name;
    e.parent = s.base;
    e.type = wld::WLD_ELEMENT_FINITE_PLANE;
    e.width = p.width;
    e.length = kPlaneHeight;
    content.world.elements.push_back(e);
  }
}

// Ball-only spheres and capsules of the goal frames: the two top bars that run
// from each post to the back of the net, and a sphere where each bar meets
// the back.
void AddFramePrimitives(StadiumContent& content, const StadiumSpec& s) {
  const float r = STADIUM_POST_RADIUS / 2, h = STADIUM_GOAL_HEIGHT - r, w = STADIUM_GOAL_WIDTH / 2;
  const float d = STADIUM_GOAL_DEPTH;
  for (int side = 1; side >= -1; side -= 2) {
    const char* end = side > 0 ? "pos" : "neg";
    for (int post = -1; post <= 1; post += 2) {
      const std::string which = std::string(end) + (post > 0 ? "_left" : "_right");
      wld::WldElement bar;
      // The capsule's length runs along its z row: here along x.
      bar.matrix = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, side * (L + d / 2), post * w, h, 1};
      bar.name = "bar_" + which;
      bar.parent = s.base;
      bar.type = wld::WLD_ELEMENT_CAPSULE;
      bar.radius = r;
      bar.height = d;
      content.world.elements.push_back(bar);
      wld::WldElement knot;
      knot.matrix = wld::Translation(side * (L + d), post * w, h);
      knot.name = "knot_" + which;
      knot.parent = s.base;
      knot.type = wld::WLD_ELEMENT_SPHERE;
      knot.radius = r * 1.5f;
      content.world.elements.push_back(knot);
    }
  }
}

bool ParseRgb(const std::string& text, Rgb* out) {
  int r, g, b;
  char tail;
  if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3) return false;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
  *out = Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
  return true;
}

}  // namespace

// ---- the list -------------------------------------------------------------------------------

std::vector<StadiumSpec> ParseStadiumList(const std::string& text, std::vector<std::string>* errors) {
  std::vector<StadiumSpec> specs;
  for (const ListLine& line : SplitListText(text)) {
    const std::string at = "line " + std::to_string(line.number) + ": ";
    if (line.words.size() != 7) {
      errors->push_back(at + "a stadium needs a file name, a terrain and five colours");
      continue;
    }
    StadiumSpec s;
    s.file = line.words[0];
    s.base = wld::WldName(s.file);
    s.terrain = line.words[1];
    struct Field {
      const char* key;
      Rgb* colour;
    };
    const Field fields[5] = {
        {"grass=", &s.grass}, {"boards=", &s.boards}, {"stands=", &s.stands}, {"sky=", &s.skyTop}, {"horizon=", &s.skyHorizon}};
    bool ok = true;
    for (int k = 0; k < 5; ++k) {
      const std::string& w = line.words[2 + k];
      const std::string key = fields[k].key;
      if (w.compare(0, key.size(), key) != 0 || !ParseRgb(w.substr(key.size()), fields[k].colour)) {
        errors->push_back(at + "\"" + w + "\" is not " + key + "R,G,B");
        ok = false;
      }
    }
    if (ok) specs.push_back(s);
  }
  return specs;
}

// ---- one environment ----------------------------------------------------------------------------

std::string EnvironmentPath(const StadiumSpec& spec, bool sunset) {
  return "art/environment/" + spec.base + "/" + spec.base + (sunset ? "_sunset" : "");
}

StadiumContent BuildStadium(const StadiumSpec& spec, bool sunset) {
  const Rgb grass = sunset ? Tint(spec.grass, 0.95f, 0.8f, 0.65f) : spec.grass;
  const Rgb boards = sunset ? Tint(spec.boards, 0.95f, 0.8f, 0.7f) : spec.boards;
  const Rgb stands = sunset ? Tint(spec.stands, 0.9f, 0.75f, 0.65f) : spec.stands;
  const Rgb top = sunset ? Tint(spec.skyTop, 0.7f, 0.45f, 0.6f) : spec.skyTop;
  const Rgb horizon = sunset ? Rgb{250, 150, 80} : spec.skyHorizon;

  StadiumContent content;
  content.models.wrapped = true;
  content.textures = Textures(spec, grass, boards, stands);
  AddPitch(content, spec, grass);
  AddBoards(content, spec, boards);
  AddGoals(content, spec);
  AddStands(content, spec);
  AddBigScreen(content, spec);
  AddGoalLight(content, spec);
  AddSky(content, spec, top, horizon);
  AddLightsAndHelpers(content, spec, sunset);
  AddBoardPlanes(content, spec);
  AddFramePrimitives(content, spec);
  return content;
}

// ---- the tuning files ---------------------------------------------------------------------------

std::string StadiumIni(const std::vector<StadiumSpec>& specs) {
  std::ostringstream out;
  out << "# The pitch surface of each stadium: grass, bluegrass, concrete, blueconcrete,\n"
         "# wood, metal or rubber (lower case).  Written by md_stadium.\n";
  for (const StadiumSpec& s : specs) out << s.base << " pitch = " << s.terrain << "\n";
  return out.str();
}

std::string GoalPostIni(const std::vector<StadiumSpec>& specs) {
  std::ostringstream out;
  out << "# Each stadium's goals: posts, mouth and the inside of the net, metres.\n"
         "# Written by md_stadium from the goals it builds.\n";
  for (const StadiumSpec& s : specs) {
    out << s.base << " goalpost radius = " << STADIUM_POST_RADIUS << "\n";
    out << s.base << " goalpost offset = 0.0\n";
    out << s.base << " net width = " << STADIUM_GOAL_WIDTH << ".0\n";
    out << s.base << " net height = " << STADIUM_GOAL_HEIGHT << ".0\n";
    out << s.base << " physics net width = " << STADIUM_GOAL_WIDTH << ".0\n";
    out << s.base << " physics net height = " << STADIUM_GOAL_HEIGHT << ".0\n";
    out << s.base << " physics net depth = " << STADIUM_GOAL_DEPTH << "\n";
    // The release program keeps the net texture's lowest level only when this
    // is false.
    out << s.base << " dont use lowest net texture LOD = false\n";
  }
  return out.str();
}

std::string PlanarShadowIni(const std::vector<StadiumSpec>& specs) {
  std::ostringstream out;
  out << "# The planar shadows of each stadium: height above the ground and opacity.\n"
         "# Written by md_stadium.\n";
  for (const StadiumSpec& s : specs) {
    out << s.base << " Shadow Height = 0.1\n";
    out << s.base << " Shadow Opacity = 0.3\n";
  }
  return out.str();
}

}  // namespace tools::stadium
