// The GL side of the renderer: the shader programs, the solid meshes, the textures (sprite
// atlas and font atlases) and one dynamic vertex buffer that every sprite, particle, UI
// picture and glyph is batched into. The renderer decides what to draw; this draws it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlApi.h"
#include "platform/Platform.h"

namespace eng::gl {

// Which picture a batched vertex samples. Consecutive triangles of one page share a draw
// call; each kind of page has its own small shader, since a software rasteriser runs every
// branch of a shader for every pixel.
enum class Page : std::uint8_t { Atlas = 0, Font = 1, FontBold = 2, Plain = 3 };

struct BatchVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
    std::uint8_t page;
    std::uint8_t opaquePicture;  // 1: every texel it samples has alpha 255
    std::uint8_t pad1, pad2;
};

// The one light of the lit meshes, a unit vector towards it in world space.
Vec3 MeshLightDirection();

class GlDevice {
public:
    // Loads GL and builds programs and meshes; throws std::runtime_error naming what failed.
    explicit GlDevice(const std::function<void*(const char*)>& getProc);
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    void BeginTarget(unsigned int framebuffer, int width, int height);
    void Clear(const Color& color, bool colorToo);

    // Opaque solid meshes, depth tested and written.
    void BeginMeshes();
    void DrawMesh(MeshKind kind, const Mat4& viewProj, const Mat4& model, const Color& color, bool lit);

    // Pictures: 8-bit coverage or RGBA8 pixels, row 0 at the top. A page never uploaded
    // samples white.
    void UploadPage(Page page, int width, int height, const std::uint8_t* pixels, bool coverage);
    // A texel of the atlas page whose neighbours are opaque white too: plain fills sample it,
    // so that until the plain shader is warm they are drawn by the picture shader (the same
    // pixels, one shader fewer to compile before the first frame).
    void SetWhiteTexel(float u, float v);

    // Batched triangles, drawn by FlushBatch with blending on, except (when blendOnlyAlpha)
    // those that cannot let anything behind them show: an opaque picture or a plain fill at
    // full alpha in all three corners. Blending such a pixel gives the pixel itself, but
    // costs the software rasteriser a read and a mix of the target per fragment.
    bool blendOnlyAlpha = true;
    void AddTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
    // How the triangles added until the next FlushBatch reach the target's pixels: a picture
    // that lands on whole pixels at its natural size (one texel a pixel, no turn, corners on
    // pixel corners) is sampled with nearest filtering, which gives the texels themselves,
    // as linear filtering at texel centres does, for less of the rasteriser's work.
    void SetPixelSpace(const Mat4& viewProj);
    void AddQuad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d);
    // depthTest: world sprites test against the meshes (without writing); the UI does not.
    // depthWrite: the triangles are opaque fills in the world (backdrops) that meshes drawn
    // after them test against. While a frame is deferred this only closes the batch as one
    // pass of the frame.
    void FlushBatch(const Mat4& viewProj, bool depthTest, bool depthWrite = false);

    // A deferred frame: its passes are kept, and drawn at its end only where the picture
    // changed. The renderer compares the frame's triangles with the last frame's to know.
    // A solid mesh as the frame draws it, before the pass's pictures.
    struct MeshCmd {
        MeshKind kind = MeshKind::Cube;
        Mat4 mvp{1.0f};
        glm::mat3 normalMat{1.0f};
        Color color{};
        bool lit = true;
        bool mirrored = false;
    };
    struct Pass {
        Mat4 viewProj{1.0f};
        bool depthTest = false;
        std::size_t firstRun = 0, runCount = 0;
        std::size_t firstMesh = 0, meshCount = 0;
        bool depthWrite = false;
    };
    // The platform's own rectangle, so the parts drawn are the parts it is told to show.
    using PixelRect = plat::PresentRect;
    void BeginDeferred();
    bool deferring() const { return deferring_; }
    const std::vector<BatchVertex>& frameVertices() const { return batch_; }
    const std::vector<Pass>& framePasses() const { return passes_; }
    const std::vector<MeshCmd>& frameMeshes() const { return meshCmds_; }
    // The vertices [RunFirst, RunEnd) of a run of the frame.
    std::size_t RunFirst(std::size_t run) const;
    std::size_t RunEnd(std::size_t run) const;
    // Clears and draws every pass inside each rectangle (scissored), or over the whole
    // target when rects is empty; then drops the frame.
    void DrawDeferred(const Color& clear, const std::vector<PixelRect>& rects);
    // Drops the frame without drawing it (nothing changed).
    void DropDeferred();
    // The deferred frame as one list in drawing order: each pass's meshes, then its triangles.
    std::size_t FrameItemCount() const;
    // Clears the layer (a target of its own, at the current target's size) and draws into it,
    // whole, the frame's items marked in inLayer (by place in the drawing order); DrawDeferred
    // with the marks of a later frame then copies it where it redraws and draws only the
    // unmarked items over it.
    void BuildLayer(const Color& clear, const std::vector<std::uint8_t>& inLayer);
    void DrawDeferred(const Color& clear, const std::vector<PixelRect>& rects, const std::vector<std::uint8_t>* inLayer);
    // Where each of the frame's meshes can reach, in pixels (x0, y0, x1, y1, y up), for the
    // next DrawDeferred: a rectangle then skips the meshes outside it, whose every vertex the
    // rasteriser would transform again for each rectangle only to scissor it all away.
    struct PixelBox {
        float x0, y0, x1, y1;
    };
    void SetMeshBoxes(const std::vector<PixelBox>* boxes) { meshBoxes_ = boxes; }

    // A colour target of its own that keeps its picture from frame to frame, made (or made
    // again) at this size; returns its framebuffer. A window's back buffer is undefined after
    // each swap, so the window draws here and is shown by Present. It has a depth buffer only
    // while depth is asked for (frames with depth-tested meshes): a full-window buffer the
    // 2D scenes never read. Taking it away or adding it keeps the colour.
    unsigned int KeptTarget(int width, int height, bool depth);
    // Whether the window's own framebuffer has a depth buffer (asked of GL once).
    bool WindowHasDepth();
    // Copies the kept target onto framebuffer (the window's back buffer): whole, or only the
    // rectangles where a back buffer that keeps its picture already shows the rest.
    void PresentKept(unsigned int framebuffer, const std::vector<PixelRect>& rects = {});

    // A software rasteriser compiles a shader anew for each blend and depth state it meets
    // (15 to 60 ms each on llvmpipe), the first time a draw needs it. Nothing is compiled
    // ahead when the device is made: the first frame compiles only the blended states it
    // draws, since an opaque run is drawn blended (the same pixels) until its unblended
    // state is warm. The states frames wanted but drew another way are warmed one a call,
    // drawing a triangle into a pixel of its own, for the renderer to call while nothing
    // changes on screen. True while some are still to warm.
    bool WarmNextVariant();

    // Reads the current target: RGBA8, top row first.
    void ReadPixels(unsigned int framebuffer, int width, int height, std::vector<std::uint8_t>& rgba);

    int drawCalls() const { return drawCalls_; }
    // Triangles drawn with nearest filtering since ResetCounters.
    int nearestTriangles() const { return nearestTriangles_; }
    void ResetCounters() { drawCalls_ = 0, nearestTriangles_ = 0; }
    const Api& api() const { return gl_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        bool closed = true;
    };
    GLuint Compile(GLenum type, const char* source, const char* what);
    GLuint Link(const char* vs, const char* fs, const char* what);
    void BuildMeshes();

    Api gl_;
    struct BatchProgram {
        GLuint id = 0;
        GLint viewProj = -1;
    };
    struct Run {
        Page page;
        bool opaque;
        GLint first;
        GLsizei count;
        bool nearest = false;
    };
    bool PixelExact(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) const;
    bool pixelSpace_ = false;
    Mat4 pixelViewProj_{1.0f};
    std::array<int, 3> pageW_{}, pageH_{};
    GLuint nearestSampler_ = 0;
    BatchProgram& ProgramFor(Page page);

    GLuint meshProgram_ = 0;
    GLint uMeshMvp_ = -1, uMeshNormal_ = -1, uMeshColor_ = -1, uMeshLit_ = -1, uMeshLight_ = -1;
    BatchProgram textured_, coverage_, plain_;
    std::array<Mesh, 7> meshes_{};  // by MeshKind
    std::array<GLuint, 3> textures_{};
    GLuint batchVao_ = 0, batchVbo_ = 0;
    // Only the vertices [firstVertex, endVertex) of the runs.
    void DrawRuns(std::size_t firstRun, std::size_t runCount, const Mat4& viewProj, bool depthTest, bool depthWrite,
                  std::size_t firstVertex = 0, std::size_t endVertex = SIZE_MAX);
    void DrawItems(std::size_t begin, std::size_t end);
    // The items whose mark is want, in order.
    void DrawMarked(const std::vector<std::uint8_t>& marks, std::uint8_t want);
    void UploadFrame();
    bool frameUploaded_ = false;
    unsigned int target_ = 0;
    int targetW_ = 0, targetH_ = 0;
    bool layerDepth_ = false;  // the layer's items wrote depth
    const std::vector<PixelBox>* meshBoxes_ = nullptr;
    const PixelRect* cullTo_ = nullptr;  // the rectangle being drawn, when meshes outside it are skipped
    bool MeshOutside(std::size_t mesh) const;
    void MeshState();
    void IssueMesh(const MeshCmd& m);

    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0;
    };
    Target kept_, warm_, layer_;
    Target MakeTarget(int width, int height, bool depth);
    void SetDepth(Target& t, bool depth);
    void FreeTarget(Target& t);
    int windowDepth_ = -1;  // unknown until asked
    struct Variant {
        bool mesh;
        Page page;
        bool blend, depthTest;
        bool nearest = false;
    };
    std::vector<Variant> toWarm_;
    // Batch states some draw has met, by page, filtering, blend and depth test.
    std::array<bool, 32> warmStates_{};
    std::array<bool, 32> queued_{};
    void Want(Page page, bool blend, bool depthTest, bool nearest = false);
    static std::size_t StateIndex(Page page, bool blend, bool depthTest, bool nearest = false) {
        return static_cast<std::size_t>(page) * 8 + (nearest ? 4 : 0) + (blend ? 2 : 0) + (depthTest ? 1 : 0);
    }
    bool meshWarm_ = false;
    bool haveWhite_ = false;
    float whiteU_ = 0, whiteV_ = 0;
    bool warming_ = false;
    void Warm(const Variant& v);

    std::vector<BatchVertex> batch_;
    std::vector<Run> runs_;
    std::vector<Pass> passes_;
    std::vector<MeshCmd> meshCmds_;
    std::size_t passRunsStart_ = 0;
    std::size_t passMeshesStart_ = 0;
    bool deferring_ = false;
    int drawCalls_ = 0;
    int nearestTriangles_ = 0;
};

}  // namespace eng::gl

namespace eng::gl {

inline std::uint8_t ColorByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

inline BatchVertex MakeVertex(const Vec3& p, float u, float v, const Color& c, Page page, bool opaquePicture = false) {
    return BatchVertex{p.x, p.y, p.z, u, v, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a),
                       static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(opaquePicture ? 1 : 0), 0, 0};
}

}  // namespace eng::gl
