/*
 * Keeps picture recipes as data for others to draw, and makes clips on demand. Clip and the
 * background worker both reach a clip through Made, whose once flag settles which thread
 * synthesizes it. Nothing else is locked, so registration has to finish before other threads read.
 */
#include "engine/core/Content.h"

#include <stdexcept>

namespace eng {

Content::Content() = default;

Content::~Content() {
    // The worker reads clips_ through this, and destroying a thread that is still joinable would
    // end the program.
    if (warmup_.joinable()) warmup_.join();
}

bool Content::AddPicture(std::string name, int width, int height, std::function<void(pic::Canvas&)> draw) {
    if (name.empty() || width < 1 || height < 1 || !draw)
        throw std::invalid_argument("picture '" + name + "' needs a name, a size of at least 1 x 1 and a draw function");
    if (!pictureNames_.insert(name).second) return false;
    pictures_.push_back({std::move(name), width, height, std::move(draw)});
    return true;
}

bool Content::AddClip(std::string name, std::function<AudioClip()> make) {
    if (name.empty() || !make) throw std::invalid_argument("clip '" + name + "' needs a name and a function that makes it");
    // Growing clips_ could move its storage under the worker's loop.
    if (warmup_.joinable()) throw std::logic_error("clip '" + name + "' registered after the clips began to be made");
    if (clipIndex_.count(name)) return false;
    clipIndex_.emplace(name, clips_.size());
    auto slot = std::make_unique<ClipSlot>();
    slot->name = std::move(name);
    slot->make = std::move(make);
    clips_.push_back(std::move(slot));
    return true;
}

const AudioClip* Content::Made(const ClipSlot& slot) const {
    std::call_once(slot.once, [&slot] { slot.clip.emplace(slot.make()); });
    // The address survives later registrations, because a growing clips_ moves only the pointers
    // to the slots.
    return &*slot.clip;
}

const AudioClip* Content::Clip(std::string_view name) const {
    const auto it = clipIndex_.find(name);
    return it == clipIndex_.end() ? nullptr : Made(*clips_[it->second]);
}

std::vector<std::string> Content::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& slot : clips_) names.push_back(slot->name);
    return names;
}

void Content::MakeClipsInBackground() {
#if defined(__EMSCRIPTEN__)
    return;  // no threads in the browser: each clip is made when first played
#endif
    // A finished thread stays joinable until joined, so this also stops a second pass.
    if (warmup_.joinable()) return;
    warmup_ = std::thread([this] {
        for (const auto& slot : clips_) {
            // Caught per clip, so one failing maker neither ends the program nor keeps the later
            // clips from being made.
            try {
                Made(*slot);
            } catch (...) {
                // Left for the first real use to report.
            }
        }
    });
}

}  // namespace eng
