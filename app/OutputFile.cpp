#include "app/OutputFile.h"

#include <algorithm>

namespace app {

namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && pa == pb;
}

bool InFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
    const fs::path d = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || folder.empty()) return false;
    // A trailing separator leaves an empty last element.
    auto dEnd = d.end();
    if (dEnd != d.begin() && std::prev(dEnd)->empty()) --dEnd;
    const auto [dAt, fAt] = std::mismatch(d.begin(), dEnd, f.begin(), f.end());
    return dAt == dEnd && fAt != f.end();
}

}  // namespace app
