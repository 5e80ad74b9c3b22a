/*
 * Draws triangles, text, sprites and simple meshes through OpenGL ES 3.0, either at once or as a
 * recorded frame. Triangles gather in one vertex list, cut into runs that share a page and
 * filtering, and a flush draws them or, while deferring, closes them with the waiting meshes into
 * a pass. The recorded frame is then replayed whole or by rectangles, with an optional layer
 * holding some of its items already drawn. A table of states already drawn steers each run to a
 * shader that is compiled, and what a frame wanted but did not have is queued for warming between
 * frames. A target must be begun before drawing, since its size feeds the pixel tests and the
 * layer.
 */
#include "engine/render/gl/GlDevice.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/render/gl/MeshData.h"

namespace eng::gl {

namespace {

// Pinned to what WebGL2 also has, whatever newer ES version the driver hands out.
constexpr const char* kMeshVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
out vec3 vNormal;
void main() {
    vNormal = uNormalMat * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// One fixed light from above and a little in front, plus ambient: a face turned up to the
// light shows nearly its full colour, the sides stay recognisably the same colour.
constexpr const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform float uLit;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float shade = mix(1.0, 0.5 + 0.5 * max(dot(n, uLightDir), 0.0), uLit);
    fragColor = vec4(uColor.rgb * shade, uColor.a);
}
)";

// All three batch programs share this stage. Its attribute locations 0, 1 and 2 are the ones the
// constructor sets up on the batch vertex array, so a change here needs the same change there.
constexpr const char* kBatchVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A white texel leaves the vertex colour as it is. DrawRuns relies on this when it sends plain
// triangles through this shader.
constexpr const char* kTexturedFs = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// Font pages hold coverage only: glyphs take the vertex colour, coverage scales its alpha.
constexpr const char* kCoverageFs = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
}
)";

// Plain quads sample nothing, which keeps full-screen panels cheap.
constexpr const char* kPlainFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Kept at unit length so that the dot product in the mesh shader is a cosine. A lit face turned
// straight to the light gets 0.5 + 0.5 * 1 = 1.0, one at right angles to it or turned away gets
// 0.5.
const Vec3 kLightDir = glm::normalize(Vec3(-0.2f, 1.0f, -0.3f));

// A busy frame of the game with room to spare (long autoplayed games stay under 900
// triangles in 22 runs and 5 meshes): the frame's lists start this large, so that a frame
// busier than all before it does not allocate in the middle of a game.
constexpr std::size_t kBusyVertices = 3 * 2048, kBusyRuns = 128, kBusyPasses = 8, kBusyMeshes = 32;

}  // namespace

Vec3 MeshLightDirection() { return kLightDir; }

// Needs a current GL context, because loading the entry points is followed at once by GL calls. A
// shader that does not compile or link ends construction with a runtime_error that carries the
// driver's log.
GlDevice::GlDevice(const std::function<void*(const char*)>& getProc) {
    batch_.reserve(kBusyVertices);
    runs_.reserve(kBusyRuns);
    passes_.reserve(kBusyPasses);
    meshCmds_.reserve(kBusyMeshes);
    gl_.Load(getProc);
    meshProgram_ = Link(kMeshVs, kMeshFs, "mesh");
    uMeshMvp_ = gl_.GetUniformLocation(meshProgram_, "uMvp");
    uMeshNormal_ = gl_.GetUniformLocation(meshProgram_, "uNormalMat");
    uMeshColor_ = gl_.GetUniformLocation(meshProgram_, "uColor");
    uMeshLit_ = gl_.GetUniformLocation(meshProgram_, "uLit");
    uMeshLight_ = gl_.GetUniformLocation(meshProgram_, "uLightDir");

    // The program must be in use before its sampler is set, as glUniform acts on the current
    // program. The plain shader has no uTex, so its location is -1 and the call is skipped.
    auto batchProgram = [&](const char* fs, const char* what) {
        BatchProgram p;
        p.id = Link(kBatchVs, fs, what);
        p.viewProj = gl_.GetUniformLocation(p.id, "uViewProj");
        gl_.UseProgram(p.id);
        if (GLint tex = gl_.GetUniformLocation(p.id, "uTex"); tex >= 0) gl_.Uniform1i(tex, 0);
        return p;
    };
    textured_ = batchProgram(kTexturedFs, "sprite");
    coverage_ = batchProgram(kCoverageFs, "text");
    plain_ = batchProgram(kPlainFs, "plain");

    BuildMeshes();

    // The vertex array remembers both the layout and the buffer bound while the pointers were set.
    // Later flushes therefore only refill batchVbo_ and bind the array. Replacing the buffer
    // object itself would mean setting the pointers again.
    gl_.GenVertexArrays(1, &batchVao_);
    gl_.GenBuffers(1, &batchVbo_);
    gl_.BindVertexArray(batchVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    gl_.EnableVertexAttribArray(2);
    // Colour bytes are normalised on the way in: 255 reaches the shader as 1.0, which is why an
    // alpha of 255 counts as opaque in AddTriangle.
    gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, r)));
    gl_.BindVertexArray(0);

    // Until a picture is uploaded its page samples white, never garbage. The rasteriser's
    // shaders differ by texture format and by whether each side is a power of two: like the
    // real pages (one channel for the fonts; a power of two wide, as tall as their shelves),
    // so that the shaders warmed on them are the ones the pages use.
    const std::vector<std::uint8_t> white(4 * 3, 255);
    UploadPage(Page::Atlas, 1, 3, white.data(), false);
    for (Page p : {Page::Font, Page::FontBold}) UploadPage(p, 1, 3, white.data(), true);

    // A bound sampler object overrides the filtering stored in the texture. One page can so be
    // drawn linear in one run and nearest in the next without touching its parameters.
    gl_.GenSamplers(1, &nearestSampler_);
    gl_.SamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.SamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.SamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.SamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

}

// Queues a state for WarmNextVariant unless it has been drawn or queued before. The queued mark
// stays set after warming, so DrawRuns can ask in every frame without the list growing; UploadPage
// resets it.
void GlDevice::Want(Page page, bool blend, bool depthTest, bool nearest) {
    const std::size_t at = StateIndex(page, blend, depthTest, nearest);
    if (warmStates_[at] || queued_[at]) return;
    queued_[at] = true;
    toWarm_.push_back(Variant{false, page, blend, depthTest, nearest});
}

// The GL context must still be current here. Names that are zero were not created and are skipped.
GlDevice::~GlDevice() {
    FreeTarget(kept_);
    FreeTarget(warm_);
    FreeTarget(layer_);
    for (Mesh& m : meshes_) {
        if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl_.DeleteBuffers(1, &m.vbo);
        if (m.ibo) gl_.DeleteBuffers(1, &m.ibo);
    }
    for (GLuint t : textures_)
        if (t) gl_.DeleteTextures(1, &t);
    if (nearestSampler_) gl_.DeleteSamplers(1, &nearestSampler_);
    if (batchVao_) gl_.DeleteVertexArrays(1, &batchVao_);
    if (batchVbo_) gl_.DeleteBuffers(1, &batchVbo_);
    for (GLuint p : {meshProgram_, textured_.id, coverage_.id, plain_.id})
        if (p) gl_.DeleteProgram(p);
}

// Returns a shader the caller has to delete. On failure the log is fetched before the shader is
// deleted, since it goes away with it, and then thrown with the name given in what.
GLuint GlDevice::Compile(GLenum type, const char* source, const char* what) {
    GLuint s = gl_.CreateShader(type);
    gl_.ShaderSource(s, 1, &source, nullptr);
    gl_.CompileShader(s);
    GLint ok = 0;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
        gl_.DeleteShader(s);
        throw std::runtime_error(std::string("cannot compile the ") + what +
                                 (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log);
    }
    return s;
}

GLuint GlDevice::Link(const char* vs, const char* fs, const char* what) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, what);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, what);
    const GLuint p = gl_.CreateProgram();
    gl_.AttachShader(p, v);
    gl_.AttachShader(p, f);
    gl_.LinkProgram(p);
    // The shaders are still attached, so GL just marks them here and frees them together with the
    // program.
    gl_.DeleteShader(v);
    gl_.DeleteShader(f);
    GLint ok = 0;
    gl_.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl_.GetProgramInfoLog(p, sizeof log, nullptr, log);
        gl_.DeleteProgram(p);
        throw std::runtime_error(std::string("cannot link the ") + what + " shaders: " + log);
    }
    return p;
}

// Gives each mesh kind its own vertex array and static buffers, stored at the enum's value so that
// IssueMesh can look them up directly.
void GlDevice::BuildMeshes() {
    for (MeshKind kind : {MeshKind::Cube, MeshKind::RoundedCube, MeshKind::Quad, MeshKind::Sphere,
                          MeshKind::Cylinder, MeshKind::Ramp, MeshKind::LowRoundedCube}) {
        const MeshData data = BuildMesh(kind);
        Mesh& m = meshes_[static_cast<int>(kind)];
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        m.closed = data.closed;
        gl_.GenVertexArrays(1, &m.vao);
        gl_.GenBuffers(1, &m.vbo);
        gl_.GenBuffers(1, &m.ibo);
        gl_.BindVertexArray(m.vao);
        gl_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                       data.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding belongs to the vertex array, so it must be made while m.vao is
        // bound. IssueMesh then gets the indices by binding the array alone. They are 16 bits
        // wide, matching GL_UNSIGNED_SHORT in the draw call.
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                       data.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        gl_.EnableVertexAttribArray(0);
        gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        gl_.EnableVertexAttribArray(1);
        gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        gl_.BindVertexArray(0);
    }
}

// Makes a framebuffer the current target and remembers it with its size. SetPixelSpace, BuildLayer
// and DrawDeferred work from these values, and code that binds another framebuffer for a while
// uses target_ to come back.
void GlDevice::BeginTarget(unsigned int framebuffer, int width, int height) {
    target_ = framebuffer;
    targetW_ = width;
    targetH_ = height;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.Viewport(0, 0, width, height);
    // glClear obeys the write masks, so a mask left off by earlier drawing would keep old colour
    // or depth in the target.
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DepthMask(GL_TRUE);
}

// Clears depth to the far end and, if asked, colour with alpha 1 whatever color.a says. An enabled
// scissor limits the clear too, which DrawDeferred uses to renew just one rectangle.
void GlDevice::Clear(const Color& color, bool colorToo) {
    gl_.DepthMask(GL_TRUE);
    gl_.ClearDepthf(1.0f);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (colorToo) {
        gl_.ClearColor(color.r, color.g, color.b, 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    gl_.Clear(bits);
}

// Sets what all meshes have in common and has to run before IssueMesh, which sets only what
// differs from mesh to mesh. DrawRuns changes the program, blending and depth state, so DrawItems
// calls this again for each pass whose meshes it draws.
void GlDevice::MeshState() {
    gl_.UseProgram(meshProgram_);
    gl_.Uniform3f(uMeshLight_, kLightDir.x, kLightDir.y, kLightDir.z);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.CullFace(GL_BACK);
}

// While deferring nothing is drawn yet, so the state is left to DrawItems.
void GlDevice::BeginMeshes() {
    if (!deferring_) MeshState();
}

// Draws one mesh with the state from MeshState in place. The front face matters for open meshes
// too: they are drawn from both sides, and the shader turns the normal round on the back one.
void GlDevice::IssueMesh(const MeshCmd& c) {
    const Mesh& m = meshes_[static_cast<int>(c.kind)];
    // A mirroring transform (negative scale, a left-handed view) turns the winding over.
    gl_.FrontFace(c.mirrored ? GL_CCW : GL_CW);
    if (m.closed) gl_.Enable(GL_CULL_FACE);
    else gl_.Disable(GL_CULL_FACE);
    gl_.UniformMatrix4fv(uMeshMvp_, 1, GL_FALSE, &c.mvp[0][0]);
    gl_.UniformMatrix3fv(uMeshNormal_, 1, GL_FALSE, &c.normalMat[0][0]);
    gl_.Uniform4f(uMeshColor_, c.color.r, c.color.g, c.color.b, c.color.a);
    gl_.Uniform1f(uMeshLit_, c.lit ? 1.0f : 0.0f);
    gl_.BindVertexArray(m.vao);
    gl_.DrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
    // One drawn mesh is enough to mark the mesh shader as compiled; WarmNextVariant then drops any
    // mesh entry from its list.
    meshWarm_ = true;
    ++drawCalls_;
}

// Works out all that depends on the matrices now, so that a deferred command can be replayed
// without them. The command is drawn at once or waits in meshCmds_ for the pass that the next
// FlushBatch closes.
void GlDevice::DrawMesh(MeshKind kind, const Mat4& viewProj, const Mat4& model, const Color& color, bool lit) {
    const glm::mat3 linear(model);
    const float det = glm::determinant(linear);
    // The determinant is the volume scale: a uniform scale of 0.001 gives 1e-9 and is drawn,
    // 0.00001 gives 1e-15 and is dropped. This also keeps a matrix without an inverse away from
    // the normal matrix below.
    if (std::abs(det) < 1e-12f) return;  // scaled to nothing: nothing to see
    MeshCmd c;
    c.kind = kind;
    c.mvp = viewProj * model;
    // The inverse transpose keeps normals at right angles to stretched surfaces. A scale of (2, 1,
    // 1) becomes (0.5, 1, 1) for them, and the shader brings them back to unit length.
    c.normalMat = glm::transpose(glm::inverse(linear));
    c.color = color;
    c.lit = lit;
    // Taken from the whole product rather than the model alone, so that a mirroring view or
    // projection counts and two mirrorings cancel out.
    c.mirrored = glm::determinant(c.mvp) < 0;
    if (deferring_) {
        meshCmds_.push_back(c);
        return;
    }
    IssueMesh(c);
}

// Creates the page's texture on first use and replaces its picture after that. Pixels must be
// packed without gaps: one byte each for coverage, four otherwise. A page beyond the texture slots
// is ignored.
void GlDevice::UploadPage(Page page, int width, int height, const std::uint8_t* pixels, bool coverage) {
    const int slot = static_cast<int>(page);
    if (slot >= static_cast<int>(textures_.size())) return;
    GLuint& tex = textures_[slot];
    if (!tex) gl_.GenTextures(1, &tex);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, tex);
    // GL expects rows to start on multiples of four bytes by default. A coverage picture 5 pixels
    // wide has rows of 5 bytes and would be read skewed.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    pageW_[static_cast<std::size_t>(slot)] = width;
    pageH_[static_cast<std::size_t>(slot)] = height;
    // Row 0 of our pictures is the top one; it lands at v = 0, which is how UVs are given.
    if (coverage) gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    else gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A real page may differ from its stand-in: the shaders drawn with the stand-in are
    // warmed again with it while the screen stays still.
    if (width > 1 && page != Page::FontBold) {
        for (bool depth : {false, true})
            for (bool blend : {true, false})
                for (bool nearest : {false, true}) {
                    const std::size_t at = StateIndex(page, blend, depth, nearest);
                    const bool used = warmStates_[at];
                    warmStates_[at] = queued_[at] = false;
                    if (used) Want(page, blend, depth, nearest);
                }
    }
}

// The texel named here has to be white and opaque in the atlas. AddTriangle copies the position
// into plain triangles as they are added, so it must be set before them.
void GlDevice::SetWhiteTexel(float u, float v) {
    haveWhite_ = true;
    whiteU_ = u;
    whiteV_ = v;
}

GlDevice::BatchProgram& GlDevice::ProgramFor(Page page) {
    switch (page) {
    case Page::Atlas: return textured_;
    case Page::Font:
    case Page::FontBold: return coverage_;
    case Page::Plain: break;
    }
    return plain_;
}

// Appends a triangle and extends the last run if page, opacity and filtering agree, or else starts
// a new one. Runs are never reordered, so later triangles still blend over earlier ones. Two atlas
// triangles followed by one of text give runs of 6 and 3 vertices. Page and opaquePicture are read
// from corner a alone, so all three corners should carry the same.
void GlDevice::AddTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    const auto page = static_cast<Page>(a.page);
    const bool solid = page == Page::Plain || (page == Page::Atlas && a.opaquePicture);
    // Opaque means that blending would change nothing: the picture has no see-through texels and
    // no corner has an alpha below 255. Text is never opaque, as its coverage varies.
    const bool opaque = solid && a.a == 255 && b.a == 255 && c.a == 255;
    const bool nearest = page != Page::Plain && pixelSpace_ && PixelExact(a, b, c);
    // A pass of a deferred frame starts runs of its own.
    if (runs_.size() == passRunsStart_ || runs_.back().page != page || runs_.back().opaque != opaque ||
        runs_.back().nearest != nearest)
        runs_.push_back(Run{page, opaque, static_cast<GLint>(batch_.size()), 0, nearest});
    runs_.back().count += 3;
    batch_.push_back(a);
    batch_.push_back(b);
    batch_.push_back(c);
    // Plain triangles take the white texel's position, so that the textured shader can stand in
    // for the plain one: white times the vertex colour is the vertex colour.
    if (page == Page::Plain)
        for (std::size_t i = batch_.size() - 3; i < batch_.size(); ++i) batch_[i].u = whiteU_, batch_[i].v = whiteV_;
}

// Turns on the whole-pixel test for the triangles added from here until the next FlushBatch, which
// turns it off. Call it after BeginTarget, whose size it needs, and with the same matrix that the
// flush will get.
void GlDevice::SetPixelSpace(const Mat4& viewProj) {
    pixelSpace_ = targetW_ > 0 && targetH_ > 0;
    pixelViewProj_ = viewProj;
}

// Tells whether a triangle shows exactly one texel per pixel, in which case nearest and linear
// filtering agree. It takes the corners to pixels and to texels, wants both whole, and then checks
// the linear map between the two.
bool GlDevice::PixelExact(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) const {
    const std::size_t slot = a.page;
    if (slot >= pageW_.size() || pageW_[slot] <= 1) return false;
    const float tw = static_cast<float>(pageW_[slot]), th = static_cast<float>(pageH_[slot]);
    const auto whole = [](float x) { return std::abs(x - std::round(x)) < 1e-3f; };
    float sx[3], sy[3], tx[3], ty[3];
    const BatchVertex* v[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Vec4 clip = pixelViewProj_ * Vec4(v[k]->x, v[k]->y, v[k]->z, 1.0f);
        if (std::abs(clip.w - 1.0f) > 1e-6f) return false;  // perspective: never one texel a pixel
        // Clip space runs from -1 to 1 across the target: on one 800 pixels wide, 0 lands on pixel
        // 400.
        sx[k] = (clip.x + 1.0f) * 0.5f * static_cast<float>(targetW_);
        sy[k] = (clip.y + 1.0f) * 0.5f * static_cast<float>(targetH_);
        tx[k] = v[k]->u * tw, ty[k] = v[k]->v * th;
        if (!whole(sx[k]) || !whole(sy[k]) || !whole(tx[k]) || !whole(ty[k])) return false;
    }
    // The map from pixels to texels must be a plain flip at most: diag(+-1, +-1).
    const float e1x = sx[1] - sx[0], e1y = sy[1] - sy[0], e2x = sx[2] - sx[0], e2y = sy[2] - sy[0];
    const float det = e1x * e2y - e2x * e1y;
    // This is twice the triangle's area in pixels. With corners on whole pixels it is near 0 or at
    // least about 1, so 0.5 parts the flat triangles, which cannot be solved for, from the rest.
    if (std::abs(det) < 0.5f) return false;
    const float f1x = tx[1] - tx[0], f1y = ty[1] - ty[0], f2x = tx[2] - tx[0], f2y = ty[2] - ty[0];
    // Solves for texels per pixel from two edges. Pixel edges (32, 0) and (32, 16) give det = 512;
    // with the same edges in texels a11 and a22 are 1, a12 and a21 are 0, and the triangle passes.
    // If the texel edges were (64, 0) and (64, 16), a11 would be 64 * 16 / 512 = 2 and it fails.
    const float a11 = (f1x * e2y - f2x * e1y) / det, a12 = (f2x * e1x - f1x * e2x) / det;
    const float a21 = (f1y * e2y - f2y * e1y) / det, a22 = (f2y * e1x - f1y * e2x) / det;
    constexpr float kEps = 1e-4f;
    return std::abs(a12) < kEps && std::abs(a21) < kEps && std::abs(std::abs(a11) - 1.0f) < kEps &&
           std::abs(std::abs(a22) - 1.0f) < kEps;
}

// The corners must go round the outline in order, as the quad is split along the diagonal from a
// to c.
void GlDevice::AddQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// Draws the given runs, cut to the vertices from firstVertex up to but not including endVertex.
// The vertices must already be in batchVbo_. State is compared with what the last run left, so GL
// is called only where something changes.
void GlDevice::DrawRuns(std::size_t firstRun, std::size_t runCount, const Mat4& viewProj, bool depthTest,
                        bool depthWrite, std::size_t firstVertex, std::size_t endVertex) {
    gl_.Disable(GL_CULL_FACE);
    if (depthTest) {
        gl_.Enable(GL_DEPTH_TEST);
        gl_.DepthFunc(GL_LEQUAL);
    } else {
        gl_.Disable(GL_DEPTH_TEST);
    }
    gl_.DepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    gl_.Enable(GL_BLEND);
    // Alpha has factors of its own so that it builds up as coverage: 0.5 drawn over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool blending = true;
    gl_.BindVertexArray(batchVao_);

    // Nothing is assumed about the program or texture bound before, so the first run sets its own.
    const BatchProgram* current = nullptr;
    GLuint boundTexture = 0;
    gl_.ActiveTexture(GL_TEXTURE0);
    // Backdrops (the passes that write depth) are drawn every frame of a scene that seldom
    // keeps still long enough to warm shaders: they take their own shader at once.
    const auto warm = [&](Page page, bool blend, bool nearest = false) {
        return warming_ || depthWrite || warmStates_[StateIndex(page, blend, depthTest, nearest)];
    };
    bool sampling = false;
    for (std::size_t i = firstRun; i < firstRun + runCount; ++i) {
        const Run& run = runs_[i];
        // The shortcuts below draw the same pixels with a shader already compiled; without
        // blendOnlyAlpha each run takes its own shader and state, to compare with.
        Page page = run.page;
        if (blendOnlyAlpha && page == Page::Plain && haveWhite_ && !warm(Page::Plain, true) && !warm(Page::Plain, false)) {
            // The run's own state is queued, so that once it is warm the plain shader takes over
            // from the atlas one.
            if (!warming_) Want(Page::Plain, !run.opaque, depthTest);
            page = Page::Atlas;
        }
        BatchProgram& p = ProgramFor(page);
        const bool cheap = run.opaque && blendOnlyAlpha;
        // Nearest filtering and no blending only once their states are warm. Few pictures
        // land on whole pixels, so a nearest state is warmed only once a frame wants it.
        const bool wantsNearest = run.nearest && blendOnlyAlpha && page == run.page;
        // An opaque run may also use the nearest state with blending, if that is the one already
        // warm.
        const bool nearest = wantsNearest && (warm(page, !cheap, true) || warm(page, true, true));
        // What a frame would have drawn with a shader not yet compiled is warmed when the
        // screen is still; states no frame wants are never compiled.
        if (wantsNearest && !nearest && !warming_) Want(page, !cheap, depthTest, true);
        // Until the unblended state is warm the run is drawn blended. With a source alpha of 1
        // that gives colour * 1 + old * 0, the same pixels.
        if (cheap && !warm(page, false, nearest) && !warming_) Want(page, false, depthTest, nearest);
        if (nearest != sampling) {
            gl_.BindSampler(0, nearest ? nearestSampler_ : 0);
            sampling = nearest;
        }
        if (const bool blend = !(cheap && warm(page, false, nearest)); blend != blending) {
            if (blend) gl_.Enable(GL_BLEND);
            else gl_.Disable(GL_BLEND);
            blending = blend;
        }
        if (&p != current) {
            gl_.UseProgram(p.id);
            current = &p;
            // A uniform belongs to its program, so the matrix has to be set again after each
            // switch.
            gl_.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        }
        if (page != Page::Plain) {
            const GLuint tex = textures_[static_cast<int>(page)];
            if (tex != boundTexture) {
                gl_.BindTexture(GL_TEXTURE_2D, tex);
                boundTexture = tex;
            }
        }
        // Keeps only the part of the run inside the asked range. A run over vertices 30 to 59 with
        // a range of 36 to 48 draws 12 vertices from 36; a run wholly outside draws nothing and
        // marks nothing as warm.
        const auto b = std::max(static_cast<std::size_t>(run.first), firstVertex);
        const auto e = std::min(static_cast<std::size_t>(run.first + run.count), endVertex);
        if (b >= e) continue;
        gl_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b), static_cast<GLsizei>(e - b));
        warmStates_[StateIndex(page, blending, depthTest, sampling)] = true;
        if (sampling && !warming_) nearestTriangles_ += static_cast<int>((e - b) / 3);
        ++drawCalls_;
    }
    // A sampler left bound would override the filtering of whatever texture is drawn from this
    // unit next.
    if (sampling) gl_.BindSampler(0, 0);
    gl_.BindVertexArray(0);
    gl_.DepthMask(GL_TRUE);
}

// Ends the triangles gathered so far. While deferring it makes no GL call: the new runs and meshes
// become a pass, kept as ranges into the frame's lists, and the next pass starts where they end.
// Otherwise it uploads, draws and empties the batch. In a pass the meshes are drawn before the
// triangles, whatever order they were added in.
void GlDevice::FlushBatch(const Mat4& viewProj, bool depthTest, bool depthWrite) {
    pixelSpace_ = false;
    if (deferring_) {
        if (runs_.size() > passRunsStart_ || meshCmds_.size() > passMeshesStart_)
            passes_.push_back(Pass{viewProj, depthTest, passRunsStart_, runs_.size() - passRunsStart_, passMeshesStart_,
                                   meshCmds_.size() - passMeshesStart_, depthWrite});
        passRunsStart_ = runs_.size();
        passMeshesStart_ = meshCmds_.size();
        return;
    }
    if (batch_.empty()) return;
    gl_.BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    const auto bytes = static_cast<GLsizeiptr>(batch_.size() * sizeof(BatchVertex));
    // Orphaning the store each flush lets the driver keep the last one in flight.
    gl_.BufferData(GL_ARRAY_BUFFER, bytes, batch_.data(), GL_STREAM_DRAW);
    DrawRuns(0, runs_.size(), viewProj, depthTest, depthWrite);
    batch_.clear();
    runs_.clear();
    passRunsStart_ = 0;
}

std::size_t GlDevice::RunFirst(std::size_t run) const { return static_cast<std::size_t>(runs_[run].first); }

std::size_t GlDevice::RunEnd(std::size_t run) const {
    return static_cast<std::size_t>(runs_[run].first + runs_[run].count);
}

// Starts recording from empty lists. The flag is set last because DropDeferred clears it.
void GlDevice::BeginDeferred() {
    DropDeferred();
    deferring_ = true;
}

// Clearing a vector keeps its storage, so the room reserved in the constructor serves each
// following frame.
void GlDevice::DropDeferred() {
    batch_.clear();
    runs_.clear();
    passes_.clear();
    meshCmds_.clear();
    passRunsStart_ = 0;
    passMeshesStart_ = 0;
    deferring_ = false;
    frameUploaded_ = false;
}

// Uploads the recorded vertices once per frame. BuildLayer and DrawDeferred both ask for it, and
// the second call finds the work done. Triangles must not be added between the two, or they would
// not reach the buffer.
void GlDevice::UploadFrame() {
    if (frameUploaded_ || batch_.empty()) return;
    gl_.BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(BatchVertex)), batch_.data(),
                   GL_STREAM_DRAW);
    frameUploaded_ = true;
}

// An item is one mesh or one triangle, and the marks for BuildLayer and DrawDeferred hold one
// entry for each. A pass's runs lie next to each other, so its triangles are counted from the
// first run's start to the last one's end: 5 meshes and 120 vertices make 45 items.
std::size_t GlDevice::FrameItemCount() const {
    std::size_t n = meshCmds_.size();
    for (const Pass& p : passes_)
        if (p.runCount > 0) n += (RunEnd(p.firstRun + p.runCount - 1) - RunFirst(p.firstRun)) / 3;
    return n;
}

// Draws the items from begin up to but not including end. Items are numbered pass by pass, the
// meshes of a pass before its triangles, the same count that FrameItemCount and BuildLayer use.
void GlDevice::DrawItems(std::size_t begin, std::size_t end) {
    std::size_t at = 0;
    for (const Pass& p : passes_) {
        const std::size_t v0 = p.runCount > 0 ? RunFirst(p.firstRun) : 0;
        const std::size_t tris = p.runCount > 0 ? (RunEnd(p.firstRun + p.runCount - 1) - v0) / 3 : 0;
        const std::size_t from = at, to = at + p.meshCount + tris;
        // Moved on before the pass can be skipped, or the passes after it would be numbered
        // wrongly.
        at = to;
        if (end <= from || begin >= to) continue;
        const std::size_t lb = std::max(begin, from) - from, le = std::min(end, to) - from;
        if (lb < p.meshCount) {
            MeshState();
            for (std::size_t i = lb; i < std::min(le, p.meshCount); ++i)
                if (!MeshOutside(p.firstMesh + i)) IssueMesh(meshCmds_[p.firstMesh + i]);
        }
        if (le > p.meshCount) {
            // Turns item numbers into vertices. In a pass with 2 meshes and triangles from vertex
            // 30, items 5 to 9 are triangles 3 to 7, which is vertices 39 to 51, the end not
            // included.
            const std::size_t tb = std::max(lb, p.meshCount) - p.meshCount, te = le - p.meshCount;
            DrawRuns(p.firstRun, p.runCount, p.viewProj, p.depthTest, p.depthWrite, v0 + 3 * tb, v0 + 3 * te);
        }
    }
}

// Says that a mesh cannot touch the rectangle being redrawn. Without a rectangle or a box for the
// mesh the answer is no, so it is drawn. For a rectangle from x = 100, a box ending at 98 is
// outside, one ending at 99 is not.
bool GlDevice::MeshOutside(std::size_t mesh) const {
    if (!cullTo_ || !meshBoxes_ || mesh >= meshBoxes_->size()) return false;
    const PixelBox& b = (*meshBoxes_)[mesh];
    const PixelRect& r = *cullTo_;
    // A pixel of margin, as the damage has.
    return b.x1 + 1.0f < static_cast<float>(r.x) || b.x0 - 1.0f > static_cast<float>(r.x + r.w) ||
           b.y1 + 1.0f < static_cast<float>(r.y) || b.y0 - 1.0f > static_cast<float>(r.y + r.h);
}

// Draws neighbouring items with the same mark in one go and keeps their order. Marks 1, 1, 0, 1
// with want = 1 become the items 0 to 2 and then 3 to 4, ends not included.
void GlDevice::DrawMarked(const std::vector<std::uint8_t>& marks, std::uint8_t want) {
    for (std::size_t i = 0; i < marks.size();) {
        if (marks[i] != want) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < marks.size() && marks[e] == want) ++e;
        DrawItems(i, e);
        i = e;
    }
}

// Draws the marked items into an offscreen picture that DrawDeferred can copy instead of drawing
// them again. Call it after the frame's last FlushBatch and before DrawDeferred. Unmarked items
// later go on top of this picture, whatever their place in the frame, so the marks have to allow
// for that. The layer is as large as the target, so the viewport from BeginTarget still fits.
void GlDevice::BuildLayer(const Color& clear, const std::vector<std::uint8_t>& inLayer) {
    // Only what writes depth needs it in the layer: meshes and backdrop fills. The pictures test
    // without writing, and against a cleared depth they always pass.
    layerDepth_ = false;
    std::size_t at = 0;
    for (const Pass& p : passes_) {
        const std::size_t tris = p.runCount > 0 ? (RunEnd(p.firstRun + p.runCount - 1) - RunFirst(p.firstRun)) / 3 : 0;
        const std::size_t writing = p.meshCount + (p.depthWrite ? tris : 0);
        for (std::size_t i = at; i < at + writing && i < inLayer.size(); ++i) layerDepth_ = layerDepth_ || inLayer[i];
        at += p.meshCount + tris;
    }
    if (!layer_.fbo || layer_.w != targetW_ || layer_.h != targetH_) {
        FreeTarget(layer_);
        layer_ = MakeTarget(targetW_, targetH_, layerDepth_);
    } else {
        SetDepth(layer_, layerDepth_);
    }
    UploadFrame();
    gl_.BindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
    // A scissor left on would limit the clear and the drawing to one part of the layer.
    gl_.Disable(GL_SCISSOR_TEST);
    Clear(clear, true);
    DrawMarked(inLayer, 1);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target_);
}

void GlDevice::DrawDeferred(const Color& clear, const std::vector<PixelRect>& rects) { DrawDeferred(clear, rects, nullptr); }

// Replays the recorded frame into the current target and then forgets it, so each recording can be
// drawn once. No rectangles means the whole target; otherwise each one is cleared and redrawn by
// itself. Rectangles count y from the bottom, as glScissor does.
void GlDevice::DrawDeferred(const Color& clear, const std::vector<PixelRect>& rects, const std::vector<std::uint8_t>* inLayer) {
    UploadFrame();
    const std::size_t items = FrameItemCount();
    // The layer is used only if its marks match this frame's items one to one and its size is the
    // target's. Otherwise everything is drawn from the items.
    const bool fromLayer = inLayer && inLayer->size() == items && layer_.fbo && layer_.w == targetW_ && layer_.h == targetH_;
    const PixelRect whole{0, 0, targetW_, targetH_};
    const auto draw = [&](const PixelRect& r, bool scissored) {
        if (!fromLayer) {
            Clear(clear, true);
            DrawItems(0, items);
            return;
        }
        // The layer's pixels (and depth, where its meshes wrote some) instead of its items.
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, layer_.fbo);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
        // The copy has its own bounds and does without the scissor. Copying depth requires nearest
        // filtering.
        gl_.BlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h,
                            GL_COLOR_BUFFER_BIT | (layerDepth_ ? GL_DEPTH_BUFFER_BIT : 0), GL_NEAREST);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, target_);
        if (scissored) gl_.Enable(GL_SCISSOR_TEST);
        // With no depth in the layer, the target still holds that of an earlier frame and the
        // unmarked items would be tested against it. Colour stays, as it was just copied.
        if (!layerDepth_) Clear(clear, false);
        DrawMarked(*inLayer, 0);
    };
    if (rects.empty()) {
        draw(whole, false);
    } else {
        // Outside the scissor the software rasteriser skips every pixel, so a frame costs
        // what changed in it.
        gl_.Enable(GL_SCISSOR_TEST);
        for (const PixelRect& r : rects) {
            gl_.Scissor(r.x, r.y, r.w, r.h);
            cullTo_ = &r;
            draw(r, true);
            cullTo_ = nullptr;
        }
        gl_.Disable(GL_SCISSOR_TEST);
    }
    // The boxes belong to this frame's meshes by index and would cull the wrong ones in the next.
    meshBoxes_ = nullptr;
    DropDeferred();
}

// Resetting the record makes a second call do nothing and tells the other methods that there is no
// target. If the deleted framebuffer was bound, GL goes back to framebuffer 0.
void GlDevice::FreeTarget(Target& t) {
    if (t.fbo) gl_.DeleteFramebuffers(1, &t.fbo);
    if (t.color) gl_.DeleteRenderbuffers(1, &t.color);
    if (t.depth) gl_.DeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Colour (and depth) as the platform's offscreen target has them, so that shaders warmed here
// are the ones frames use.
GlDevice::Target GlDevice::MakeTarget(int width, int height, bool depth) {
    // The new framebuffer is left bound, so a caller that wants to draw elsewhere has to bind its
    // own target afterwards.
    Target t;
    gl_.GenFramebuffers(1, &t.fbo);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl_.GenRenderbuffers(1, &t.color);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, t.color);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    t.w = width;
    t.h = height;
    // SetDepth takes the buffer's size from t.w and t.h, so these must be filled in first.
    SetDepth(t, depth);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        FreeTarget(t);
        throw std::runtime_error("cannot make a frame target of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels: the framebuffer is incomplete");
    }
    return t;
}

// Adds or frees the target's depth buffer; leaves the target bound.
void GlDevice::SetDepth(Target& t, bool depth) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (depth == (t.depth != 0)) return;
    if (depth) {
        gl_.GenRenderbuffers(1, &t.depth);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.w, t.h);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    } else {
        // Detached before it is deleted, so that the framebuffer stays complete with colour alone.
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl_.DeleteRenderbuffers(1, &t.depth);
        t.depth = 0;
    }
}

// Returns an offscreen target whose picture survives between frames as long as the size stays the
// same, so that a frame can redraw just what changed. After a change of size the contents are
// undefined and the whole target has to be drawn.
unsigned int GlDevice::KeptTarget(int width, int height, bool depth) {
    if (kept_.fbo && kept_.w == width && kept_.h == height) {
        SetDepth(kept_, depth);
        return kept_.fbo;
    }
    FreeTarget(kept_);
    kept_ = MakeTarget(width, height, depth);
    return kept_.fbo;
}

// Asks once and keeps the answer; a negative windowDepth_ means not asked yet. GL reports the
// depth bits of the bound framebuffer, so the window's is bound for the query and the target put
// back after it.
bool GlDevice::WindowHasDepth() {
    if (windowDepth_ < 0) {
        GLint bits = 0;
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.GetIntegerv(GL_DEPTH_BITS, &bits);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, target_);
        windowDepth_ = bits > 0 ? 1 : 0;
    }
    return windowDepth_ == 1;
}

// Compiles at most one waiting state per call, the last queued first, and returns whether more are
// left. It changes the bound framebuffer, and Warm the viewport, so BeginTarget must come before
// the next drawing.
bool GlDevice::WarmNextVariant() {
    // What a frame has already drawn needs no warming.
    while (!toWarm_.empty() && !toWarm_.back().mesh &&
           warmStates_[StateIndex(toWarm_.back().page, toWarm_.back().blend, toWarm_.back().depthTest,
                                  toWarm_.back().nearest)])
        toWarm_.pop_back();
    while (!toWarm_.empty() && toWarm_.back().mesh && meshWarm_) toWarm_.pop_back();
    if (toWarm_.empty()) {
        FreeTarget(warm_);
        return false;
    }
    // One pixel is enough for the driver to build the shader. The depth buffer is there so that
    // states with a depth test can be warmed as well.
    if (!warm_.fbo) warm_ = MakeTarget(1, 1, true);
    const Variant v = toWarm_.back();
    toWarm_.pop_back();
    Warm(v);
    if (toWarm_.empty()) FreeTarget(warm_);
    return !toWarm_.empty();
}

// Draws one small triangle or mesh in exactly the given state. The triangle overwrites batchVbo_,
// so this must not run between a frame's upload and its drawing.
void GlDevice::Warm(const Variant& v) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, warm_.fbo);
    gl_.Viewport(0, 0, 1, 1);
    if (v.mesh) {
        MeshState();
        MeshCmd c;
        IssueMesh(c);
    } else {
        const BatchVertex a{-1, -1, 0, 0, 0, 255, 255, 255, 255, static_cast<std::uint8_t>(v.page), 1, 0, 0};
        BatchVertex b = a, c = a;
        // The corners (-1, -1), (3, -1) and (-1, 3) make one triangle that covers the whole clip
        // square, so the single pixel is certain to be drawn.
        b.x = 3, c.y = 3;
        const BatchVertex tri[3] = {a, b, c};
        gl_.BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
        gl_.BufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STREAM_DRAW);
        const std::vector<Run> saved = runs_;
        runs_.assign(1, Run{v.page, !v.blend, 0, 3, v.nearest});
        const bool cheap = blendOnlyAlpha;
        blendOnlyAlpha = true;
        warming_ = true;
        DrawRuns(0, 1, Mat4(1.0f), v.depthTest, false);
        warming_ = false;
        blendOnlyAlpha = cheap;
        runs_ = saved;
    }
    // Warming draws are not part of a frame, so the counter starts again from zero.
    drawCalls_ = 0;
}

// Copies the kept picture to another framebuffer one pixel to one, colour only: all of it if there
// are no rectangles, otherwise just those. The kept target is bound again afterwards. Does nothing
// before KeptTarget has made one.
void GlDevice::PresentKept(unsigned int framebuffer, const std::vector<PixelRect>& rects) {
    if (!kept_.fbo) return;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, kept_.fbo);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl_.Disable(GL_SCISSOR_TEST);
    if (rects.empty())
        gl_.BlitFramebuffer(0, 0, kept_.w, kept_.h, 0, 0, kept_.w, kept_.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    for (const PixelRect& r : rects)
        gl_.BlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
}

// Reads a framebuffer into tightly packed RGBA with the top row first, resizing the vector to fit.
// The framebuffer read from stays bound.
void GlDevice::ReadPixels(unsigned int framebuffer, int width, int height, std::vector<std::uint8_t>& rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; pictures are written top row first.
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places and the middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + row * static_cast<std::size_t>(y);
        std::uint8_t* b = rgba.data() + row * static_cast<std::size_t>(height - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // Blending leaves alpha below 255 where text or sprites were drawn.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace eng::gl
