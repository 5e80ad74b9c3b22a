#include "game/stackrise/ShapeTemplates.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/ContentFile.h"
#include "game/stackrise/ShapeRules.h"

namespace {

using nlohmann::json;

// The file needs five levels. The library prints and compares values by recursion, so a value
// nested without limit would run the stack out while being quoted in a message.
constexpr int kMaxDepth = 16;
// An entry may be as long as its writer likes; a message quotes only its start.
constexpr std::size_t kMaxQuote = 48;

[[noreturn]] void Fail(const std::string& file, const std::string& entry, const std::string& what) {
    std::string msg = file + ": ";
    if (!entry.empty()) msg += entry + ": ";
    throw std::runtime_error(msg + what);
}

std::string Excerpt(std::string text, std::size_t most = kMaxQuote) {
    if (text.size() <= most) return text;
    // Cut between letters, not inside one.
    while (most > 0 && (static_cast<unsigned char>(text[most]) & 0xC0) == 0x80) --most;
    return text.substr(0, most) + "...";
}

std::string Excerpt(const json& value) { return Excerpt(value.dump()); }

// The library's own words without its "[json.exception...] " tag.
std::string LibraryText(const json::exception& e) {
    std::string text = e.what();
    if (const auto tag = text.find("] "); text.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
        text.erase(0, tag + 2);
    return Excerpt(text, 160);
}

// Whether an integer lies in [lo, hi], with hi >= 0. The library keeps an integer past the
// range of long long as unsigned, which get<long long>() would wrap round into range.
bool InRange(const json& v, long long lo, long long hi) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi);
    const long long x = v.get<long long>();
    return x >= lo && x <= hi;
}

struct TooDeep {};

// Which element of the "shapes" array the parser is in, so that what the parser itself
// refuses (bad syntax, a number past a double, deep nesting) names the entry as the checks
// after it do.
class ParsePlace {
public:
    bool Step(int depth, json::parse_event_t event, const json& parsed) {
        using E = json::parse_event_t;
        const bool opens = event == E::object_start || event == E::array_start;
        if (opens && depth >= kMaxDepth) throw TooDeep{};
        if (depth == 1 && event == E::key) shapesKey_ = parsed == "shapes";
        if (depth == 1 && event == E::array_start) inShapes_ = shapesKey_;
        if (depth == 1 && event == E::array_end) inShapes_ = false;
        if (depth == 2 && inShapes_ && (opens || event == E::value)) ++entry_;
        return true;
    }
    std::string Entry() const { return entry_ < 0 ? "" : "entry " + std::to_string(entry_); }

private:
    bool shapesKey_ = false, inShapes_ = false;
    long entry_ = -1;
};

// What the game relies on for each index: single cubes exactly where the code gives them by
// force, small shapes where the run limit counts small picks, and a four-cube shape at 20.
void CheckRole(const std::string& file, const std::string& entry, int index, std::size_t cubes) {
    auto need = [&](std::size_t lo, std::size_t hi, const char* role) {
        if (cubes < lo || cubes > hi) {
            std::ostringstream s;
            s << "has " << cubes << " cubes, but " << role << " needs ";
            if (lo == hi) s << lo; else s << lo << " to " << hi;
            Fail(file, entry, s.str());
        }
    };
    if (index == 0 || index == ShapeTemplates::kCount - 1) need(1, 1, "a single-cube shape");
    else if (index == 20) need(4, 4, "the forced four-cube shape");
    else if (index <= ShapeRules::kLastSmall) need(2, 4, "a small shape (indices 1 to 21)");
    else need(4, 5, "a large shape (indices 22 to 33)");
}

}  // namespace

std::vector<ShapeTemplate> ShapeTemplates::Parse(const std::string& text, const std::string& file) {
    json doc;
    ParsePlace place;
    try {
        doc = json::parse(text, [&](int depth, json::parse_event_t event, json& parsed) {
            return place.Step(depth, event, parsed);
        });
    } catch (const TooDeep&) {
        Fail(file, place.Entry(), "nested more than " + std::to_string(kMaxDepth) + " levels deep");
    } catch (const json::parse_error& e) {
        Fail(file, place.Entry(), "not valid JSON (" + LibraryText(e) + ")");
    } catch (const json::exception& e) {
        Fail(file, place.Entry(), LibraryText(e));
    }
    if (!doc.is_object() || !doc.contains("shapes") || !doc["shapes"].is_array())
        Fail(file, "", "expected an object with a \"shapes\" array");
    const auto& list = doc["shapes"];
    if (list.size() != kCount)
        Fail(file, "", "expected " + std::to_string(kCount) + " shapes, found " + std::to_string(list.size()));

    std::vector<ShapeTemplate> out(kCount);
    std::vector<bool> seen(kCount, false);
    std::map<std::vector<std::array<int, 2>>, int> bySteps;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto& e = list[k];
        std::string entry = "entry " + std::to_string(k);
        if (!e.is_object()) Fail(file, entry, "expected an object with \"index\" and \"cells\"");
        if (!e.contains("index") || !e["index"].is_number_integer())
            Fail(file, entry, "\"index\" is missing or not an integer");
        if (!InRange(e["index"], 0, kCount - 1))
            Fail(file, entry, "index " + e["index"].dump() + " is outside 0 to " + std::to_string(kCount - 1));
        const long long index = e["index"].get<long long>();
        entry = "shape " + std::to_string(index);
        if (seen[index]) Fail(file, entry, "index is listed twice");
        seen[index] = true;

        ShapeTemplate t;
        t.index = static_cast<int>(index);
        if (e.contains("name")) {
            if (!e["name"].is_string()) Fail(file, entry, "\"name\" is not a string");
            t.name = e["name"].get<std::string>();
        }
        if (!e.contains("cells") || !e["cells"].is_array() || e["cells"].empty())
            Fail(file, entry, "\"cells\" is missing or empty");
        std::set<std::array<int, 2>> unique;
        int minX = 1 << 30, maxX = -(1 << 30), minZ = 1 << 30, maxZ = -(1 << 30);
        for (const auto& cell : e["cells"]) {
            if (!cell.is_array() || cell.size() != 2 || !cell[0].is_number_integer() || !cell[1].is_number_integer())
                Fail(file, entry, "a cell is not a pair of integers [x, z]: " + Excerpt(cell));
            constexpr int kFar = ShapeRules::kBoardHeight;
            if (!InRange(cell[0], -kFar, kFar) || !InRange(cell[1], -kFar, kFar))
                Fail(file, entry, "cell " + cell.dump() + " is far off the grid");
            std::array<int, 2> c{cell[0].get<int>(), cell[1].get<int>()};
            if (!unique.insert(c).second) Fail(file, entry, "cell " + cell.dump() + " is listed twice");
            t.cells.push_back(c);
            minX = std::min(minX, c[0]), maxX = std::max(maxX, c[0]);
            minZ = std::min(minZ, c[1]), maxZ = std::max(maxZ, c[1]);
        }
        if (maxX - minX + 1 > ShapeRules::kBoardWidth || maxZ - minZ + 1 > ShapeRules::kBoardHeight)
            Fail(file, entry, "does not fit the 6 x 9 board");
        CheckRole(file, entry, t.index, t.cells.size());

        // Only translation tells shapes apart, so two equal step lists would make one of them
        // unreachable. Single cubes are told apart by their count instead.
        if (t.cells.size() > 1) {
            std::vector<eng::Vec3> pts;
            for (auto& c : t.cells) pts.emplace_back(static_cast<float>(c[0]), 0.0f, static_cast<float>(c[1]));
            std::vector<std::array<int, 2>> key;
            for (auto& s : ShapeRules::StepList(pts)) key.push_back({static_cast<int>(s.x), static_cast<int>(s.z)});
            auto [it, fresh] = bySteps.emplace(key, t.index);
            if (!fresh) Fail(file, entry, "is the same shape as shape " + std::to_string(it->second));
        }
        out[t.index] = std::move(t);
    }
    return out;
}

std::vector<ShapeTemplate> ShapeTemplates::Load(const std::filesystem::path& file) {
    return Parse(eng::ReadContentFile(file), file.string());
}

