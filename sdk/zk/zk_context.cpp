// sdk/zk: the OpenGL context (an SDL2 window, or EGL without a surface), the
// embedded frame buffer as a framebuffer object, and the window's view of the
// display buffers.
#include <cstdio>
#include <cstdlib>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include "sdk/os/os.h"
#include "sdk/vi/vi_host.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

// Brings up a drawing context, fills the table of OpenGL entry points and builds the off-screen
// frame buffer. ZkCreateContext tries a window or headless EGL, loads zgl through the matching
// lookup and starts the other modules; then it marks the context ready and gives the video
// interface its callbacks. Present borrows the same context to draw a buffer into the window, then
// rebinds the frame buffer and marks cached state dirty. The handles live in s_Ctx, and
// ZkDestroyContext deletes the GL objects first and the context after them.
ZkGL zgl;

// Declared for the context's own use: builds a program from two sources.
GLuint ZkBuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

namespace {

// The defaults mean "not made": the teardown tests handles against them, and ZkDestroyContext
// returns to this state by assigning a fresh ZkContext.
struct ZkContext {
  bool ready = false;
  ZKDisplayMode requested = ZK_DISPLAY_AUTO;
  ZKDisplayMode mode = ZK_DISPLAY_AUTO;
  const char* kind = "none";
  char renderer[128] = "none";
  char title[64] = "Matchday";
  // EGL
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  // SDL
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  // the embedded frame buffer
  GLuint efb = 0, efbColor = 0, efbDepth = 0;
  // the window's presentation
  GLuint presentProgram = 0, presentTexture = 0, presentVao = 0;
  GLint presentSizeLoc = -1;
  // Size of the storage last given to presentTexture, in pixels rather than texels; zero makes the
  // first upload allocate it.
  u32 presentWidth = 0, presentHeight = 0;
};

ZkContext s_Ctx;

void* EglLookup(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
void* SdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// Matches whole names in a space-separated list, since one extension's name can begin another's.
// Looking for EGL_A in "EGL_A_B EGL_A", the first hit is followed by an underscore and passed
// over; the second, ended by the terminator, counts.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

void DestroyEgl() {
  if (s_Ctx.display != EGL_NO_DISPLAY) {
    eglMakeCurrent(s_Ctx.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s_Ctx.context != EGL_NO_CONTEXT) eglDestroyContext(s_Ctx.display, s_Ctx.context);
    if (s_Ctx.surface != EGL_NO_SURFACE) eglDestroySurface(s_Ctx.display, s_Ctx.surface);
    eglTerminate(s_Ctx.display);
  }
  s_Ctx.display = EGL_NO_DISPLAY;
  s_Ctx.context = EGL_NO_CONTEXT;
  s_Ctx.surface = EGL_NO_SURFACE;
}

// An OpenGL 3.3 core context on an initialised display: without a surface
// when the display allows it, else on a small pbuffer.
bool MakeEglContext(EGLDisplay display, const char* kind) {
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // The bound API is per-thread state that eglCreateContext reads, and EGL starts with OpenGL ES,
  // so this must come first.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    OSReport("ZK: %s: the display has no desktop OpenGL\n", kind);
    return false;
  }
  const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
  EGLConfig config = nullptr;
  // A surface type of 0 places no demand on the configuration; leaving the attribute out would ask
  // for window support, its default.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT, EGL_NONE};
  EGLint count = 0;
  // With both extensions the context needs no configuration at all. The pbuffer path must still
  // choose one, because the surface is created from it.
  const bool noConfig = surfaceless && HasExtension(extensions, "EGL_KHR_no_config_context");
  if (!noConfig && (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)) {
    OSReport("ZK: %s: no OpenGL configuration\n", kind);
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context =
      eglCreateContext(display, noConfig ? EGL_NO_CONFIG_KHR : config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    OSReport("ZK: %s: no OpenGL 3.3 core context (EGL error 0x%X)\n", kind, eglGetError());
    return false;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  // Without surfaceless support a context needs some surface to become current. Drawing goes to
  // the frame buffer object, so 16 by 16 pixels are enough.
  if (!surfaceless) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE) {
      OSReport("ZK: %s: no pbuffer (EGL error 0x%X)\n", kind, eglGetError());
      eglDestroyContext(display, context);
      return false;
    }
  }
  if (!eglMakeCurrent(display, surface, surface, context)) {
    OSReport("ZK: %s: the context could not be made current (EGL error 0x%X)\n", kind, eglGetError());
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return false;
  }
  // s_Ctx is written only on success. On failure this function has undone its own work and the
  // caller terminates the display, so DestroyEgl finds nothing left to release.
  s_Ctx.display = display;
  s_Ctx.context = context;
  s_Ctx.surface = surface;
  s_Ctx.kind = surfaceless ? "EGL surfaceless" : "EGL pbuffer";
  return true;
}

bool CreateHeadless() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
      EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
        if (MakeEglContext(display, "EGL surfaceless platform")) return true;
        eglTerminate(display);
      } else {
        OSReport("ZK: the EGL surfaceless platform did not start (EGL error 0x%X)\n", eglGetError());
      }
    }
  }
  // Without the surfaceless platform: the default display with a pbuffer.
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    OSReport("ZK: no EGL display (EGL error 0x%X)\n", eglGetError());
    return false;
  }
  if (MakeEglContext(display, "EGL default display")) return true;
  eglTerminate(display);
  return false;
}

bool CreateWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    OSReport("ZK: SDL video did not start: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window needs no depth buffer of its own: the frame buffer object has one, and Present
  // turns depth testing off.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  s_Ctx.window = SDL_CreateWindow(s_Ctx.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 672,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (s_Ctx.window == nullptr) {
    OSReport("ZK: no window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  s_Ctx.glContext = SDL_GL_CreateContext(s_Ctx.window);
  if (s_Ctx.glContext == nullptr) {
    OSReport("ZK: no OpenGL 3.3 core context for the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(s_Ctx.window);
    s_Ctx.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // The video interface paces the frames itself.
  SDL_GL_SetSwapInterval(0);
  s_Ctx.kind = "SDL window";
  return true;
}

void DestroyWindow() {
  if (s_Ctx.glContext != nullptr) SDL_GL_DeleteContext(s_Ctx.glContext);
  if (s_Ctx.window != nullptr) SDL_DestroyWindow(s_Ctx.window);
  // CreateWindow stops the video subsystem itself when it fails and leaves the window null, so
  // this test keeps SDL's count of subsystem users from dropping twice.
  if (s_Ctx.window != nullptr || s_Ctx.glContext != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s_Ctx.glContext = nullptr;
  s_Ctx.window = nullptr;
}

// Color and depth are textures attached to one framebuffer object, which is left bound on return.
// On failure the names stay in s_Ctx for ZkDestroyContext to delete.
bool CreateEFB() {
  zgl.GenTextures(1, &s_Ctx.efbColor);
  zgl.BindTexture(GL_TEXTURE_2D, s_Ctx.efbColor);
  zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  zgl.GenTextures(1, &s_Ctx.efbDepth);
  zgl.BindTexture(GL_TEXTURE_2D, s_Ctx.efbDepth);
  zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  zgl.BindTexture(GL_TEXTURE_2D, 0);
  zgl.GenFramebuffers(1, &s_Ctx.efb);
  zgl.BindFramebuffer(GL_FRAMEBUFFER, s_Ctx.efb);
  zgl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_Ctx.efbColor, 0);
  zgl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s_Ctx.efbDepth, 0);
  const GLenum status = zgl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    OSReport("ZK: the embedded frame buffer is incomplete (0x%X)\n", status);
    return false;
  }
  // Start as the console does after power-on: black, depth at its far end.
  zgl.Disable(GL_SCISSOR_TEST);
  // Clears obey the scissor and the write masks, so these are opened first, or parts of the buffer
  // could keep undefined contents.
  zgl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  zgl.DepthMask(GL_TRUE);
  zgl.ClearColor(0, 0, 0, 0);
  zgl.ClearDepth(1.0);
  zgl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

// ---- the window's view of the display buffers ----------------------------------------------------

const char* const kPresentVertex = R"(#version 330 core
out vec2 v_Uv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_Uv = vec2(corner.x * 0.5, 1.0 - corner.y * 0.5);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each texel holds one pixel pair's word: Y0, Cb, Y1, Cr from the top byte down.
const char* const kPresentFragment = R"(#version 330 core
in vec2 v_Uv;
out vec4 o_Color;
uniform sampler2D u_Pairs;
uniform vec2 u_Size;
void main() {
  vec2 pixel = min(floor(v_Uv * u_Size), u_Size - 1.0);
  vec4 pair = texelFetch(u_Pairs, ivec2(int(pixel.x) / 2, int(pixel.y)), 0) * 255.0;
  float y = (int(pixel.x) & 1) == 0 ? pair.r : pair.b;
  float c = y - 16.0, d = pair.g - 128.0, e = pair.a - 128.0;
  vec3 rgb = vec3(298.0 * c + 409.0 * e, 298.0 * c - 100.0 * d - 208.0 * e, 298.0 * c + 516.0 * d) / 256.0;
  o_Color = vec4(clamp(rgb / 255.0, 0.0, 1.0), 1.0);
}
)";

// The window's close button (and SIGINT or SIGTERM, which SDL turns into the
// same event) powers the console off: the program ends after this frame.
// Nobody reads the window's other events (its size is asked afresh at each
// frame, and the keyboard's state is read directly), so they are dropped
// before they fill SDL's queue; the controllers' hot-plug events stay for
// sdk/pad.
void PumpWindowEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  // Reading comes first in the test, so a quit event leaves the queue even when power-off was
  // already requested; the message is then not repeated.
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0 && !OSPowerOffRequested()) {
    OSReport("ZK: the window was closed; the program ends\n");
    OSRequestPowerOff();
  }
  SDL_FlushEvents(SDL_QUIT, SDL_QUIT);
  SDL_FlushEvents(SDL_APP_TERMINATING, SDL_SYSWMEVENT);
  // The flushed ranges leave a gap between SDL_MOUSEWHEEL and SDL_FINGERDOWN, where SDL numbers
  // its joystick and game controller events.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  SDL_FlushEvents(SDL_FINGERDOWN, SDL_DROPCOMPLETE);
  SDL_FlushEvents(SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET);
}

// The picture keeps its shape in a window of any shape: the largest
// rectangle of the buffer's proportions, centred, black around it.
void FitPicture(int drawableW, int drawableH, u32 width, u32 height, int* x, int* y, int* w, int* h) {
  *x = 0;
  *y = 0;
  *w = drawableW;
  *h = drawableH;
  // With an empty buffer or drawable the result stays the whole drawable, and the divisions below
  // never see zero.
  if (width == 0 || height == 0 || drawableW <= 0 || drawableH <= 0) return;
  // Cross-multiplying compares the two proportions without rounding, in 64 bits so that large
  // sizes do not overflow. For a 640 by 480 buffer in a 1920 by 1080 window, across is 921600 and
  // down is 691200: the window is too wide, so w is 691200 / 480 = 1440 and x is 240.
  const long long across = static_cast<long long>(drawableW) * height;
  const long long down = static_cast<long long>(drawableH) * width;
  if (across > down) {
    *w = static_cast<int>(down / height);
    *x = (drawableW - *w) / 2;
  } else {
    *h = static_cast<int>(across / width);
    *y = (drawableH - *h) / 2;
  }
}

void Present(const void* buffer, u32 width, u32 height) {
  if (s_Ctx.window == nullptr) return;
  PumpWindowEvents();
  if (s_Ctx.presentProgram == 0) {
    s_Ctx.presentProgram = ZkBuildProgram(kPresentVertex, kPresentFragment, "display presenter");
    if (s_Ctx.presentProgram == 0) return;
    s_Ctx.presentSizeLoc = zgl.GetUniformLocation(s_Ctx.presentProgram, "u_Size");
    zgl.GenTextures(1, &s_Ctx.presentTexture);
    zgl.GenVertexArrays(1, &s_Ctx.presentVao);
  }
  int drawableW = 0, drawableH = 0;
  SDL_GL_GetDrawableSize(s_Ctx.window, &drawableW, &drawableH);
  // Framebuffer 0 is the window's own. State left on by earlier drawing would also act on this
  // picture, so it is switched off here.
  zgl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  zgl.Disable(GL_SCISSOR_TEST);
  zgl.Disable(GL_BLEND);
  zgl.Disable(GL_DEPTH_TEST);
  zgl.Disable(GL_CULL_FACE);
  zgl.Disable(GL_COLOR_LOGIC_OP);
  zgl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  zgl.Viewport(0, 0, drawableW, drawableH);
  zgl.ClearColor(0, 0, 0, 1);
  zgl.Clear(GL_COLOR_BUFFER_BIT);
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
  FitPicture(drawableW, drawableH, width, height, &viewX, &viewY, &viewW, &viewH);
  zgl.Viewport(viewX, viewY, viewW, viewH);
  // A display copy still on the GPU is shown from its texture; a buffer
  // in memory is uploaded.
  const GLuint copied = buffer != nullptr && width >= 2 && height > 0 ? ZkDisplayTextureFor(buffer, width, height) : 0;
  // The same program draws this texture, so it must have the layout of an uploaded one: one texel
  // for two pixels, width / 2 texels across.
  if (copied != 0) {
    zgl.ActiveTexture(GL_TEXTURE0);
    zgl.BindTexture(GL_TEXTURE_2D, copied);
    zgl.BindSampler(0, 0);
    zgl.UseProgram(s_Ctx.presentProgram);
    zgl.Uniform2f(s_Ctx.presentSizeLoc, static_cast<float>(width), static_cast<float>(height));
    // A core context needs a vertex array bound to draw, even though the three vertices come from
    // gl_VertexID alone.
    zgl.BindVertexArray(s_Ctx.presentVao);
    zgl.DrawArrays(GL_TRIANGLES, 0, 3);
  } else if (buffer != nullptr && width >= 2 && height > 0) {
    zgl.ActiveTexture(GL_TEXTURE0);
    zgl.BindTexture(GL_TEXTURE_2D, s_Ctx.presentTexture);
    zgl.BindSampler(0, 0);
    // Rows are width / 2 words with no padding; an alignment of 8 left by another upload would
    // skip bytes whenever width / 2 is odd.
    zgl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is allocated anew only when the size changes; otherwise the pixels are replaced in
    // place. A 640 by 480 buffer becomes 320 by 480 texels.
    if (width != s_Ctx.presentWidth || height != s_Ctx.presentHeight) {
      // This format takes red from the top byte of each 32-bit word on hosts of either byte order,
      // which gives the shader Y0, Cb, Y1 and Cr as r, g, b and a.
      zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width / 2), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, buffer);
      zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      s_Ctx.presentWidth = width;
      s_Ctx.presentHeight = height;
    } else {
      zgl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width / 2), static_cast<GLsizei>(height),
                        GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, buffer);
    }
    zgl.UseProgram(s_Ctx.presentProgram);
    zgl.Uniform2f(s_Ctx.presentSizeLoc, static_cast<float>(width), static_cast<float>(height));
    zgl.BindVertexArray(s_Ctx.presentVao);
    zgl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  SDL_GL_SwapWindow(s_Ctx.window);
  // The calls above changed bindings and state behind the back of the code that draws into the
  // frame buffer. Rebinding it, forgetting the program and setting the dirty flags make later
  // drawing set its state afresh.
  ZkBindEFB();
  ZkForgetProgram();
  g_ZkGpu.dirty = ZK_DIRTY_ALL;
  g_ZkGpu.texMapDirty = 0xFF;
  ZkCheckGL("presenting the display buffer");
}

}  // namespace

// ---- loading entry points ------------------------------------------------------------------------

bool ZkLoadGL(ZkGLLookup lookup) {
  bool ok = true;
#define ZK_GL_LOAD(type, name)                                                  \
  zgl.name = reinterpret_cast<type>(lookup("gl" #name));                        \
  if (zgl.name == nullptr) {                                                    \
    OSReport("ZK: the OpenGL entry point gl%s is missing\n", #name);            \
    ok = false;                                                                 \
  }
  ZK_GL_FUNCTIONS(ZK_GL_LOAD)
#undef ZK_GL_LOAD
  return ok;
}

void ZkCheckGL(const char* where) {
  if (zgl.GetError == nullptr) return;
  // Several errors can be pending, so they are read until none is left. The limit ends the loop if
  // the driver keeps reporting errors, as it may without a current context.
  for (int i = 0; i < 8; ++i) {
    const GLenum error = zgl.GetError();
    if (error == GL_NO_ERROR) return;
    OSReport("ZK: OpenGL error 0x%X while %s\n", error, where);
  }
}

// ---- the context -----------------------------------------------------------------------------------

void ZKSetDisplayMode(ZKDisplayMode mode) {
  // A live context is not rebuilt for a new mode, so the request must come before ZkCreateContext
  // or after ZkDestroyContext.
  if (s_Ctx.ready) {
    OSReport("ZKSetDisplayMode: the context already exists (%s); refused\n", s_Ctx.kind);
    return;
  }
  s_Ctx.requested = mode;
}

ZKDisplayMode ZKGetDisplayMode() { return s_Ctx.ready ? s_Ctx.mode : s_Ctx.requested; }

void ZKSetWindowTitle(const char* title) {
  // Longer titles are cut to 63 bytes and the terminator. The copy is kept for CreateWindow, so a
  // title may be set before there is a window.
  std::snprintf(s_Ctx.title, sizeof(s_Ctx.title), "%s", title != nullptr ? title : "");
  if (s_Ctx.window != nullptr) SDL_SetWindowTitle(s_Ctx.window, s_Ctx.title);
}

const char* ZKGetContextKind() { return s_Ctx.kind; }
const char* ZKGetRenderer() { return s_Ctx.renderer; }

bool ZkContextReady() { return s_Ctx.ready; }

bool ZkCreateContext() {
  ZKDisplayMode mode = s_Ctx.requested;
  if (mode == ZK_DISPLAY_AUTO) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    mode = ((x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0')) ? ZK_DISPLAY_WINDOW
                                                                                          : ZK_DISPLAY_HEADLESS;
  }
  bool made = false;
  if (mode == ZK_DISPLAY_WINDOW) {
    made = CreateWindow() && ZkLoadGL(SdlLookup);
    if (!made) {
      DestroyWindow();
      // An explicit request for a window fails here; just the automatic choice falls back to
      // headless.
      if (s_Ctx.requested == ZK_DISPLAY_WINDOW) {
        OSReport("ZK: the window asked for could not be made\n");
        return false;
      }
      OSReport("ZK: no window; drawing headless instead\n");
      mode = ZK_DISPLAY_HEADLESS;
    }
  }
  if (!made) {
    // Function pointers can depend on the context, so the table is loaded again here, overwriting
    // what a failed window attempt left.
    made = CreateHeadless() && ZkLoadGL(EglLookup);
    if (!made) {
      DestroyEgl();
      OSReport("ZK: no OpenGL 3.3 core context could be made; nothing can be drawn\n");
      return false;
    }
  }
  s_Ctx.mode = mode;
  const GLubyte* renderer = zgl.GetString(GL_RENDERER);
  std::snprintf(s_Ctx.renderer, sizeof(s_Ctx.renderer), "%s",
                renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "unknown");
  // These run in order and stop at the first failure. ZkDestroyContext then calls all four
  // shutdowns, so each has to cope with a startup that failed or never ran.
  if (!CreateEFB() || !ZkShaderStartup() || !ZkVertexStartup() || !ZkTextureStartup() || !ZkGpuCopyStartup()) {
    OSReport("ZK: the graphics processor could not be set up on %s (%s)\n", s_Ctx.kind, s_Ctx.renderer);
    ZkDestroyContext();
    return false;
  }
  s_Ctx.ready = true;
  // A headless context has no window to show, so it gets no presenter; the reader is installed in
  // both modes.
  VIHostSetPresenter(mode == ZK_DISPLAY_WINDOW ? Present : nullptr);
  VIHostSetBufferReader(ZkResolveRange);
  ZkCheckGL("setting up the context");
  return true;
}

void ZkDestroyContext() {
  // Deleting objects needs both a loaded table and a live context. DeleteTextures stands for the
  // whole table here, and the test also lets the function run when nothing was made.
  if (zgl.DeleteTextures != nullptr && (s_Ctx.display != EGL_NO_DISPLAY || s_Ctx.glContext != nullptr)) {
    ZkGpuCopyShutdown();
    ZkTextureShutdown();
    ZkVertexShutdown();
    ZkShaderShutdown();
    if (s_Ctx.presentProgram != 0) zgl.DeleteProgram(s_Ctx.presentProgram);
    if (s_Ctx.presentTexture != 0) zgl.DeleteTextures(1, &s_Ctx.presentTexture);
    if (s_Ctx.presentVao != 0) zgl.DeleteVertexArrays(1, &s_Ctx.presentVao);
    if (s_Ctx.efb != 0) zgl.DeleteFramebuffers(1, &s_Ctx.efb);
    if (s_Ctx.efbColor != 0) zgl.DeleteTextures(1, &s_Ctx.efbColor);
    if (s_Ctx.efbDepth != 0) zgl.DeleteTextures(1, &s_Ctx.efbDepth);
  }
  // The callbacks are withdrawn before the window and context go, so the video interface is not
  // left holding Present without a window.
  VIHostSetPresenter(nullptr);
  VIHostSetBufferReader(nullptr);
  DestroyWindow();
  DestroyEgl();
  const ZKDisplayMode requested = s_Ctx.requested;
  char title[sizeof(s_Ctx.title)];
  std::memcpy(title, s_Ctx.title, sizeof(title));
  s_Ctx = ZkContext();
  s_Ctx.requested = requested;
  std::memcpy(s_Ctx.title, title, sizeof(title));
  // The loaded pointers belong to the old context; null ones make ZkCheckGL return at once.
  zgl = ZkGL();
}

void ZkBindEFB() {
  if (s_Ctx.efb != 0) zgl.BindFramebuffer(GL_FRAMEBUFFER, s_Ctx.efb);
}

u32 ZkEFBColorTexture() { return s_Ctx.efbColor; }

// Gives a texture of the size, format and filters that CreateEFB uses for color, with undefined
// contents. It is not recorded in s_Ctx, so deleting it is up to the caller, and it stays bound to
// the active texture unit.
u32 ZkNewEFBColorTexture() {
  GLuint texture = 0;
  zgl.GenTextures(1, &texture);
  zgl.BindTexture(GL_TEXTURE_2D, texture);
  zgl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ZK_EFB_WIDTH, ZK_EFB_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  zgl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

