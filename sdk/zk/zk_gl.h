// sdk/zk: the OpenGL entry points the processor uses, loaded at context
// creation.  Only sdk/zk's own sources include this (it brings in the
// system's GL header).
#pragma once

#include <GL/glcorearb.h>

// Keeps one list of GL functions from which the table of function pointers is built, so a function
// is named once and its pointer cannot be forgotten. Each entry pairs the pointer type from the GL
// header with the function's name without its gl prefix. The list does nothing until it is
// expanded with a macro passed as X; here that produces the members of ZkGL. Code then calls GL
// through the global zgl, which is usable only after ZkLoadGL has succeeded for a current context.
// To use another GL function, add its line here first.
#define ZK_GL_FUNCTIONS(X)                                                            \
  X(PFNGLGETERRORPROC, GetError)                                                      \
  X(PFNGLGETSTRINGPROC, GetString)                                                    \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                \
  X(PFNGLENABLEPROC, Enable)                                                          \
  X(PFNGLDISABLEPROC, Disable)                                                        \
  X(PFNGLVIEWPORTPROC, Viewport)                                                      \
  X(PFNGLSCISSORPROC, Scissor)                                                        \
  X(PFNGLDEPTHRANGEPROC, DepthRange)                                                  \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                  \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                  \
  X(PFNGLCLEARPROC, Clear)                                                            \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                    \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                    \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                    \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                                    \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                            \
  X(PFNGLLOGICOPPROC, LogicOp)                                                        \
  X(PFNGLCULLFACEPROC, CullFace)                                                      \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                    \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                            \
  X(PFNGLLINEWIDTHPROC, LineWidth)                                                    \
  X(PFNGLPOINTSIZEPROC, PointSize)                                                    \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                  \
  X(PFNGLFINISHPROC, Finish)                                                          \
  X(PFNGLFLUSHPROC, Flush)                                                            \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                          \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                            \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                  \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                            \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)                                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                            \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                          \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                                                \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                    \
  X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                                    \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                        \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                  \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                        \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                              \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                          \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                  \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                            \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                  \
  X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                          \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                  \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                            \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                        \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                  \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                        \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                        \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                  \
  X(PFNGLCREATESHADERPROC, CreateShader)                                              \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                              \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                              \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                            \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                      \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                            \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                            \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                              \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                  \
  X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                              \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                              \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                    \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                  \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                  \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                    \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                  \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                    \
  X(PFNGLUNIFORM2IPROC, Uniform2i)                                                    \
  X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex)                              \
  X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding)

// Every member starts as null, and callers such as the frame buffer copies use them without a
// test, so a call before loading would jump through a null pointer. On some platforms, Windows
// among them, the addresses belong to the context they were fetched for, so a newly created
// context calls for loading again. The members carry the functions' own signatures, so a call like
// zgl.Clear(mask) is type-checked just as glClear(mask) would be.
struct ZkGL {
// Turns one list entry into one member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear =
// nullptr. The macro is needed only inside this struct and is undefined straight after it, while
// the list itself stays defined, so a source that includes this header can expand it again with a
// macro of its own.
#define ZK_GL_DECLARE(type, name) type name = nullptr;
  // There is no semicolon here because each expanded entry brings its own. Members follow the
  // order of the list, so adding, removing or moving an entry changes the layout of the struct,
  // and all sources that include this header must be rebuilt together.
  ZK_GL_FUNCTIONS(ZK_GL_DECLARE)
#undef ZK_GL_DECLARE
};

// The loaded entry points of the current context.
extern ZkGL zgl;

// Loads every entry point through the given lookup; false (reported) when one
// is missing.
typedef void* (*ZkGLLookup)(const char* name);
// The lookup is passed in, which keeps this header free of any window-system call. It receives a
// function name and returns an untyped address, so a wrong pointer type in the list would not be
// noticed when loading, only when the function is called. Since one missing function fails the
// whole load, each entry added to the list becomes a requirement on the driver. After a false
// result zgl should not be used.
bool ZkLoadGL(ZkGLLookup lookup);

// Reports any pending GL error with the place it was noticed.
void ZkCheckGL(const char* where);
