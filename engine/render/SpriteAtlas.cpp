// Packing comes first (it needs only the sizes, so a picture that does not fit is found before
// anything is drawn), then every picture is drawn on its own canvas, side by side on the
// machine's cores, and copied to its place with a padding that repeats its edge.
#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/BakeCache.h"
#include "engine/render/PictureCanvas.h"

namespace eng {
namespace {

constexpr int kPadding = 2;

// Shelf packing: tallest first, pictures of one height in the order registered; a name given
// twice keeps its first picture.
std::vector<const PictureRecipe*> PackingOrder(std::span<const PictureRecipe> pictures) {
    std::vector<const PictureRecipe*> order;
    std::set<std::string_view> seen;
    for (const PictureRecipe& p : pictures)
        if (seen.insert(p.name).second) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const PictureRecipe* a, const PictureRecipe* b) { return a->height > b->height; });
    return order;
}

[[noreturn]] void DoesNotFit(const PictureRecipe& p, const char* why) {
    throw std::runtime_error("sprite atlas: picture '" + p.name + "' (" + std::to_string(p.width) + " x " +
                             std::to_string(p.height) + ") does not fit: " + why + " (the page is " +
                             std::to_string(SpriteAtlas::kWidth) + " x at most " +
                             std::to_string(SpriteAtlas::kMaxHeight) + " pixels, " + std::to_string(kPadding) +
                             " of padding around each picture)");
}

// Every picture drawn, each on its own canvas, on up to eight threads: the atlas stands between
// the start and the first frame. An exception must not leave a worker (that ends the program):
// a draw function that throws gets a transparent picture and one line naming it in failures[i].
std::vector<std::vector<std::uint8_t>> DrawAll(const std::vector<const PictureRecipe*>& order,
                                               std::vector<std::string>& failures) {
    std::vector<std::vector<std::uint8_t>> drawn(order.size());
    failures.assign(order.size(), {});
    std::atomic<std::size_t> next{0};
    auto drawSome = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
            const PictureRecipe& p = *order[i];
            try {
                pic::Canvas canvas(p.width, p.height);
                p.draw(canvas);
                drawn[i] = canvas.ToRgba8();
                continue;
            } catch (const std::exception& e) {
                failures[i] = e.what();
            } catch (...) {
                failures[i] = "an exception of unknown type";
            }
            failures[i] = "sprite atlas: picture '" + p.name + "' is left blank: its draw function threw: " + failures[i];
            drawn[i].assign(std::size_t(p.width) * p.height * 4, 0);
        }
    };
#if defined(__EMSCRIPTEN__)
    const unsigned helpers = 0;  // a browser page without shared memory starts no threads
#else
    const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1);
#endif
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < helpers; ++k) pool.emplace_back(drawSome);
    drawSome();
    for (std::thread& t : pool) t.join();
    return drawn;
}

}  // namespace

SpriteAtlas::SpriteAtlas() = default;

SpriteAtlas::SpriteAtlas(std::span<const PictureRecipe> pictures) {
    const std::vector<const PictureRecipe*> order = PackingOrder(pictures);
    if (order.empty()) return;

    // Shelves first, so the page is only as tall as the pictures need.
    std::vector<std::array<int, 2>> at(order.size());
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int cw = order[i]->width + 2 * kPadding, ch = order[i]->height + 2 * kPadding;
        if (cw > width_) DoesNotFit(*order[i], "wider than the page");
        if (x + cw > width_) x = 0, y += shelf, shelf = 0;
        if (y + ch > kMaxHeight) DoesNotFit(*order[i], "no room left below the shelves before it");
        at[i] = {x, y};
        x += cw;
        shelf = std::max(shelf, ch);
    }
    height_ = y + shelf;
    pixels_.assign(size_t(width_) * height_ * 4, 0);

    std::vector<std::string> failures;
    const std::vector<std::vector<std::uint8_t>> drawn = DrawAll(order, failures);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (failures[i].empty()) continue;
        Log::Warning(failures[i]);
        blank_.push_back(order[i]->name);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PictureRecipe* pic = order[i];
        const int w = pic->width, h = pic->height;
        const int ax = at[i][0], ay = at[i][1];
        const std::vector<std::uint8_t>& rgba = drawn[i];
        // The padding repeats the picture's edge so filtering at the border stays clean.
        for (int py = -kPadding; py < h + kPadding; ++py) {
            for (int px = -kPadding; px < w + kPadding; ++px) {
                int sx = std::clamp(px, 0, w - 1), sy = std::clamp(py, 0, h - 1);
                const std::uint8_t* src = &rgba[(size_t(sy) * w + sx) * 4];
                std::uint8_t* dst = &pixels_[(size_t(ay + kPadding + py) * width_ + (ax + kPadding + px)) * 4];
                std::copy(src, src + 4, dst);
            }
        }
        int rx = ax + kPadding, ry = ay + kPadding;
        bool opaque = true;
        for (std::size_t a = 3; a < rgba.size(); a += 4) opaque = opaque && rgba[a] == 255;
        const bool white = opaque && std::all_of(rgba.begin(), rgba.end(), [](std::uint8_t c) { return c == 255; });
        regions_[pic->name] = AtlasRegion{float(rx) / width_, float(ry) / height_, float(rx + w) / width_,
                                          float(ry + h) / height_, w, h, opaque, white};
    }
}

void SpriteAtlas::ReleasePixels() { std::vector<std::uint8_t>().swap(pixels_); }

const AtlasRegion* SpriteAtlas::Find(std::string_view name) const {
    auto it = regions_.find(std::string(name));
    return it == regions_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> names;
    for (auto& [name, region] : regions_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Whatever decides the pixels: this build's drawing code, the page's rules and every picture's
// name and size. Drawing the pictures to hash them would cost what the cache saves.
std::uint64_t AtlasKey(std::span<const PictureRecipe> pictures) {
    bake::KeyHasher key;
    key.Add("sprite atlas 1").Add(bake::BuildId());
    key.Add(SpriteAtlas::kWidth).Add(SpriteAtlas::kMaxHeight).Add(kPadding);
    for (const PictureRecipe& p : pictures) key.Add(p.name).Add(p.width).Add(p.height);
    return key.value();
}

}  // namespace

std::vector<std::uint8_t> SpriteAtlas::Serialize() const {
    bake::Writer out;
    out.U32(std::uint32_t(width_));
    out.U32(std::uint32_t(height_));
    out.U32(std::uint32_t(regions_.size()));
    for (const std::string& name : Names()) {
        const AtlasRegion& r = regions_.at(name);
        out.Text(name);
        out.I32(int(std::lround(r.u0 * width_)));
        out.I32(int(std::lround(r.v0 * height_)));
        out.I32(r.w);
        out.I32(r.h);
        out.U32((r.opaque ? 1u : 0u) | (r.white ? 2u : 0u));
    }
    out.Bytes(pixels_);
    return std::move(out.bytes());
}

bool SpriteAtlas::Deserialize(std::span<const std::uint8_t> payload) {
    bake::Reader in(payload);
    const int w = in.I32(), h = in.I32();
    const std::uint32_t count = in.U32();
    if (w != kWidth || h <= 0 || h > kMaxHeight) return false;
    width_ = w;
    height_ = h;
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i) {
        std::string name = in.Text();
        const int rx = in.I32(), ry = in.I32(), rw = in.I32(), rh = in.I32();
        const std::uint32_t flags = in.U32();
        if (rx < 0 || ry < 0 || rw < 1 || rh < 1 || rx + rw > w || ry + rh > h) return false;
        regions_[std::move(name)] = AtlasRegion{float(rx) / w, float(ry) / h, float(rx + rw) / w, float(ry + rh) / h,
                                                rw, rh, (flags & 1) != 0, (flags & 2) != 0};
    }
    const auto pixels = in.Bytes(std::size_t(w) * h * 4);
    if (in.failed() || !in.atEnd()) return false;
    pixels_.assign(pixels.begin(), pixels.end());
    return true;
}

std::filesystem::path SpriteAtlas::CacheFile(const std::filesystem::path& cacheDir) {
    return cacheDir / "sprite-atlas.bin";
}

SpriteAtlas SpriteAtlas::LoadOrBake(std::span<const PictureRecipe> pictures, const std::filesystem::path& cacheDir) {
    if (cacheDir.empty()) return SpriteAtlas(pictures);
    const std::uint64_t key = AtlasKey(pictures);
    const std::filesystem::path file = CacheFile(cacheDir);
    if (auto payload = bake::Read(file, key)) {
        SpriteAtlas cached;
        if (cached.Deserialize(*payload)) return cached;
        Log::Info("bake cache: " + file.string() + " does not hold an atlas; baking again");
    }
    SpriteAtlas baked(pictures);
    // A picture left blank is not kept: the next start draws it again.
    if (baked.blank().empty()) bake::Write(file, key, baked.Serialize());
    return baked;
}

std::future<SpriteAtlas> BakeAtlasInBackground(const Content& content, std::filesystem::path cacheDir) {
#if defined(__EMSCRIPTEN__)
    // No threads in the browser: baked when the renderer first asks for it.
    constexpr auto kLaunch = std::launch::deferred;
#else
    constexpr auto kLaunch = std::launch::async;
#endif
    return std::async(kLaunch, [pictures = content.pictures(), dir = std::move(cacheDir)] {
        return SpriteAtlas::LoadOrBake(pictures, dir);
    });
}

}  // namespace eng
