// The OpenGL ES 3.0 entry points the renderer uses, loaded through the platform (nothing
// links against a GL library). Only the GL backend includes this header.
#pragma once
// Keeps the GL entry points as data: one macro table pairs each function name with its pointer
// type, and a struct expands that table into a set of function pointers. The pointers start out
// null and are filled at run time through a lookup function the caller passes in, so loading has
// to come before the first GL call made through the struct. The zero here must stand before the
// include: gl3.h otherwise turns its prototypes on by default and declares the gl functions
// themselves, while the PFNGL pointer types used below are declared either way.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <functional>

namespace eng::gl {

// name, type of the pointer
#define SR_GL_FUNCTIONS(X)                                        \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                      \
    X(AttachShader, PFNGLATTACHSHADERPROC)                        \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)            \
    X(BindBuffer, PFNGLBINDBUFFERPROC)                            \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                  \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                \
    X(BindTexture, PFNGLBINDTEXTUREPROC)                          \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                  \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)              \
    X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                  \
    X(BufferData, PFNGLBUFFERDATAPROC)                            \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                      \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)    \
    X(Clear, PFNGLCLEARPROC)                                      \
    X(ClearColor, PFNGLCLEARCOLORPROC)                            \
    X(ClearDepthf, PFNGLCLEARDEPTHFPROC)                          \
    X(ColorMask, PFNGLCOLORMASKPROC)                              \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                      \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                      \
    X(CreateShader, PFNGLCREATESHADERPROC)                        \
    X(CullFace, PFNGLCULLFACEPROC)                                \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                      \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)            \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                      \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)          \
    X(DeleteShader, PFNGLDELETESHADERPROC)                        \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC)                    \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)            \
    X(DepthFunc, PFNGLDEPTHFUNCPROC)                              \
    X(DepthMask, PFNGLDEPTHMASKPROC)                              \
    X(Disable, PFNGLDISABLEPROC)                                  \
    X(DrawArrays, PFNGLDRAWARRAYSPROC)                            \
    X(DrawElements, PFNGLDRAWELEMENTSPROC)                        \
    X(Enable, PFNGLENABLEPROC)                                    \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)  \
    X(Finish, PFNGLFINISHPROC)                                    \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)  \
    X(FrontFace, PFNGLFRONTFACEPROC)                              \
    X(GenBuffers, PFNGLGENBUFFERSPROC)                            \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                  \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                \
    X(GenTextures, PFNGLGENTEXTURESPROC)                          \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                  \
    X(GetError, PFNGLGETERRORPROC)                                \
    X(GetIntegerv, PFNGLGETINTEGERVPROC)                          \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)              \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                        \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                          \
    X(GetString, PFNGLGETSTRINGPROC)                              \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)            \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                          \
    X(PixelStorei, PFNGLPIXELSTOREIPROC)                          \
    X(ReadBuffer, PFNGLREADBUFFERPROC)                            \
    X(ReadPixels, PFNGLREADPIXELSPROC)                            \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)          \
    X(Scissor, PFNGLSCISSORPROC)                                  \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                        \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC)                            \
    X(GenSamplers, PFNGLGENSAMPLERSPROC)                          \
    X(DeleteSamplers, PFNGLDELETESAMPLERSPROC)                    \
    X(BindSampler, PFNGLBINDSAMPLERPROC)                          \
    X(SamplerParameteri, PFNGLSAMPLERPARAMETERIPROC)              \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC)                      \
    X(Uniform1f, PFNGLUNIFORM1FPROC)                              \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                              \
    X(Uniform3f, PFNGLUNIFORM3FPROC)                              \
    X(Uniform4f, PFNGLUNIFORM4FPROC)                              \
    X(UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                            \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)          \
    X(Viewport, PFNGLVIEWPORTPROC)

// The table of GL calls as an object: code that holds a loaded one calls through its members, for
// example api.Clear(mask) where plain GL has glClear(mask). A freshly made object holds null in
// each member, and calling through one of those is undefined behaviour, so Load comes first. It
// holds nothing but pointers and owns no GL object: a copy calls the same functions, and
// destroying it frees nothing in the driver.
struct Api {
// Turns one table entry into one member, so X(Clear, PFNGLCLEARPROC) becomes PFNGLCLEARPROC Clear
// = nullptr; with its own semicolon, which is why the entries are separated by nothing but spaces.
// Nothing here checks that name and type belong together: an entry pairing Enable with the type of
// Disable would still compile, so copy both from the same GL function.
#define SR_GL_DECLARE(name, type) type name = nullptr;
    // Adding a GL function takes one new line in the table, and the member appears here. Members
    // follow the table's order. The helper macro is dropped right after use, while SR_GL_FUNCTIONS
    // stays defined and can be expanded again with a different X wherever this header is included.
    SR_GL_FUNCTIONS(SR_GL_DECLARE)
#undef SR_GL_DECLARE

    // Loads every entry point; throws std::runtime_error naming the first one missing.
    void Load(const std::function<void*(const char*)>& getProc);
};

}  // namespace eng::gl
