// The games' looks as registered with the engine (engine.content()): the pictures (name, size,
// draw function) the sprite atlas bakes and the synthesized clips sound sources play. Each game
// adds its own when its scenes are registered; the engine ships none. The host bakes the atlas
// from pictures() and warms the clips up; scene builders look clips up here.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

namespace pic {
class Canvas;
}

// One picture as a game registers it: drawn into a canvas of width x height pixels.
// The draw function runs on a worker thread while the atlas bakes, beside up to seven other
// draw functions at once, and may run again at any later start: it must draw only into the
// canvas it is given and read nothing that changes (no game state, no Random, no preferences,
// no static it writes; logging is safe). If it throws, its picture is left transparent with one
// warning naming it; the other pictures and the game carry on.
struct PictureRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    std::function<void(pic::Canvas&)> draw;
};

// Registration happens before the first frame, on one thread; after that the registry is only
// read (Clip() may be called from any thread).
class Content {
public:
    Content();
    ~Content();  // waits for MakeClipsInBackground's worker
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // Adds a picture; draw follows the rules of PictureRecipe::draw (worker threads, nothing
    // shared). A name already registered keeps its first picture and this call returns
    // false, so two games registering the same shared look do not clash. Throws
    // std::invalid_argument for an empty name, a size below 1 pixel or no draw function.
    bool AddPicture(std::string name, int width, int height, std::function<void(pic::Canvas&)> draw);
    // Every picture, in the order registered (the atlas packs by it).
    const std::vector<PictureRecipe>& pictures() const { return pictures_; }

    // Adds a clip made by make the first time it is asked for; the clip should carry name.
    // Same rules as AddPicture: the first registration of a name wins. Throws
    // std::logic_error once MakeClipsInBackground has started.
    bool AddClip(std::string name, std::function<AudioClip()> make);
    // The clip of that name, made on first ask (once, whichever thread asks; others wait), or
    // nullptr for a name nobody registered. It lives as long as this registry. A maker that
    // throws passes its exception on, and the next ask tries again.
    const AudioClip* Clip(std::string_view name) const;
    // Whether a clip of that name is registered (nothing is made).
    bool HasClip(std::string_view name) const { return clipIndex_.find(name) != clipIndex_.end(); }
    // Every clip name, in the order registered.
    std::vector<std::string> ClipNames() const;
    // Starts making every registered clip on a worker thread, so a scene's first lookups find
    // them made instead of synthesizing on the caller's thread. Later calls do nothing.
    void MakeClipsInBackground();

private:
    struct ClipSlot {
        std::string name;
        std::function<AudioClip()> make;
        mutable std::once_flag once;
        mutable std::optional<AudioClip> clip;
    };
    const AudioClip* Made(const ClipSlot& slot) const;

    std::vector<PictureRecipe> pictures_;
    std::set<std::string, std::less<>> pictureNames_;
    std::vector<std::unique_ptr<ClipSlot>> clips_;
    std::map<std::string, std::size_t, std::less<>> clipIndex_;
    std::thread warmup_;
};

}  // namespace eng
