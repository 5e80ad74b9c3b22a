/*
 * Lays out a ball course as plain data: chunks in a row along z, each with a tier and a template
 * index, plus black chunks, diamonds and a finish line. GenerateCourse turns random draws into
 * tiers with TierFor, lets a Draft pick the templates, and adds up a difficulty that limits black
 * chunks. RecordOf reduces a layout to integers worth storing; RebuildCourse checks them and lays
 * the same chunks out again. Sizes must pass CheckTierSizes first, and the order of the random
 * draws decides what a seed yields.
 */
#include "game/ballcourse/CourseRules.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace ballcourse {
namespace {

constexpr int kTier1Door = 10;
constexpr int kTier2FirstDoor = 7;

int Code(Tier t) { return static_cast<int>(t); }

// The order in which other tiers stand in for one that has run out: the nearest first.
std::array<Tier, 2> StandIns(Tier t) {
    switch (t) {
        case Tier::One: return {Tier::Two, Tier::Three};
        case Tier::Two: return {Tier::One, Tier::Three};
        case Tier::Three: break;
    }
    return {Tier::Two, Tier::One};
}

// What one course being generated has used so far.
struct Draft {
    const TierSizes& sizes;
    eng::Random& random;
    std::array<std::vector<int>, 3> used;
    // Set by the first door chunk of either tier; from then on Eligible leaves out the door chunks
    // of both, so a course has at most one.
    bool doored = false;
    bool lastT3 = false;

    std::vector<int> Eligible(Tier t, bool reuse) const {
        std::vector<int> out;
        const auto& u = used[Code(t)];
        for (int i = 0; i < sizes.Of(t); ++i) {
            // Reuse lifts only this test; the door test below holds even for a repeated template.
            if (!reuse && std::find(u.begin(), u.end(), i) != u.end()) continue;
            if (doored && IsDoorChunk(t, i)) continue;
            out.push_back(i);
        }
        return out;
    }

    // Draws among the templates the course may still take, so the pick always ends; tier may
    // change to the one that stood in.
    int Pick(Tier& tier) {
        std::vector<int> pool = Eligible(tier, false);
        if (pool.empty()) {
            const Tier wanted = tier;
            for (Tier other : StandIns(wanted)) {
                if (other == Tier::Three && lastT3) continue;
                pool = Eligible(other, false);
                if (pool.empty()) continue;
                tier = other;
                break;
            }
            // Every list used up: repeat a template of the tier drawn.
            if (pool.empty()) pool = Eligible(tier, true);
            eng::Log::Warning("course generator: no unused tier " + std::to_string(Code(wanted) + 1) +
                              " chunk is left; tier " + std::to_string(Code(tier) + 1) + " stands in");
        }
        assert(!pool.empty() && "CheckTierSizes keeps every tier list from being empty");
        const int idx = pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size())))];
        if (IsDoorChunk(tier, idx)) doored = true;
        used[Code(tier)].push_back(idx);
        return idx;
    }
};

eng::Vec3 Diamond(eng::Random& random, float zFrom, float zTo) {
    const float x = random.Range(-kDiamondHalfWidth, kDiamondHalfWidth);
    const float z = random.Range(zFrom, zTo);
    return eng::Vec3(x, 0, z);
}

}  // namespace

std::string CheckTierSizes(const TierSizes& s) {
    if (s.tier1 <= kTier1Door) return "CTier1 holds " + std::to_string(s.tier1) + " chunks; it needs at least 11";
    if (s.tier2 < 1) return "CTier2 holds no chunk";
    if (s.tier3 < 1) return "CTier3 holds no chunk";
    // Index 0 means no black chunk, so a drawable one needs index 1, hence two entries.
    if (s.blacks < 2) return "Blacks holds " + std::to_string(s.blacks) + " chunks; it needs at least 2";
    return {};
}

bool IsDoorChunk(Tier tier, int index) {
    if (tier == Tier::One) return index == kTier1Door;
    if (tier == Tier::Two) return index >= kTier2FirstDoor;
    return false;
}

int TierCost(Tier tier) { return Code(tier) + 1; }

std::optional<int> BlackThreshold(Tier tier) {
    if (tier == Tier::One) return 4;
    if (tier == Tier::Two) return 3;
    return std::nullopt;
}

// Right after a tier-3 chunk the top band is split: 0.80 gives tier 1 and 0.90 gives tier 2, where
// both would otherwise give tier 3.
Tier TierFor(float diffT, bool lastWasTier3) {
    if (diffT < 0.45f) return Tier::One;
    if (diffT < 0.75f) return Tier::Two;
    if (!lastWasTier3) return Tier::Three;
    return diffT < 0.87f ? Tier::One : Tier::Two;
}

CourseLayout GenerateCourse(const TierSizes& sizes, int storedDifficulty, bool storedEasy, eng::Random& random) {
    assert(CheckTierSizes(sizes).empty());
    CourseLayout out;
    out.easy = storedEasy || storedDifficulty > kEasyAbove;
    const int chunks = out.easy ? kEasyChunks : kChunks;
    Draft draft{sizes, random, {}, false, false};
    float diffT = 0;
    float lastChunkZ = kCourseStartZ;
    int diamonds = 0;
    for (int n = 0; n < chunks; ++n) {
        // An easy chunk (diffT below 0.45) is followed by a harder one, unless the course is easy.
        if (diffT < 0.45f && diffT != 0)
            diffT += 0.5f;
        else
            diffT = random.Value();
        // The lowered value carries into the next round: a draw of 0.30 becomes 0.20 (tier 1),
        // then 0.20 + 0.5 - 0.1 = 0.60 (tier 2).
        if (out.easy) diffT -= 0.1f;
        lastChunkZ += kChunkLength;

        Tier tier = TierFor(diffT, draft.lastT3);
        PlacedChunk chunk;
        // Pick may change tier, so the lines below must read it only after this call.
        chunk.row = draft.Pick(tier);
        chunk.tier = tier;
        chunk.z = lastChunkZ;
        draft.lastT3 = tier == Tier::Three;
        out.difficulty += TierCost(tier);
        if (const auto threshold = BlackThreshold(tier)) {
            float v = random.Value();  // drawn for every tier-1 and tier-2 chunk
            // In an easy course a draw of 0.5 becomes 0.65 and misses the 0.6 limit, so only draws
            // below 0.45 still pass.
            if (out.easy) v += 0.15f;
            // The difficulty already includes this chunk's tier: from 8, a tier-1 chunk makes 9
            // and may still get a black chunk, a tier-2 chunk makes 10 and may not.
            if (v < 0.6f && out.difficulty <= kBlackMaxDifficulty && chunk.row >= *threshold) {
                chunk.black = random.Range(1, sizes.blacks);
                out.difficulty += 1;
            }
        }
        out.chunks.push_back(chunk);
        // The draw comes last, so no random number is spent on the last chunk or once two diamonds
        // stand; reordering the tests would change the course a seed gives.
        if (n + 1 < chunks && diamonds <= 1 && random.Value() < 0.33f) {
            out.diamonds.push_back(Diamond(random, lastChunkZ + 3, lastChunkZ + 22));
            ++diamonds;
        }
    }
    out.finishZ = lastChunkZ + kFinishBeyond;
    if (diamonds == 0) out.diamonds.push_back(Diamond(random, lastChunkZ + 5, lastChunkZ + 14));
    return out;
}

bool IsTierCode(int code) { return code >= 0 && code <= 2; }

CourseRecord RecordOf(const CourseLayout& layout) {
    CourseRecord r;
    // An easy course fills four entries; the fifth stays 0, which reads as tier 1, so a reader
    // must know that the course was easy.
    for (std::size_t n = 0; n < layout.chunks.size() && n < r.tier.size(); ++n) {
        r.tier[n] = Code(layout.chunks[n].tier);
        r.row[n] = layout.chunks[n].row;
        r.black[n] = layout.chunks[n].black;
    }
    return r;
}

std::optional<CourseLayout> RebuildCourse(const CourseRecord& record, bool easy, const TierSizes& sizes,
                                          eng::Random& random, std::string* problem) {
    const int chunks = easy ? kEasyChunks : kChunks;
    const auto refuse = [&](const std::string& what) -> std::optional<CourseLayout> {
        if (problem) *problem = what;
        return std::nullopt;
    };
    // Every value is checked before anything is placed: a record that does not fit the lists
    // (damaged, or written by a version with other lists) is no course at all.
    for (int n = 0; n < chunks; ++n) {
        const std::string num = std::to_string(n);
        const int code = record.tier[n];
        if (!IsTierCode(code)) continue;
        const Tier tier = static_cast<Tier>(code);
        const int row = record.row[n];
        if (row < 0 || row >= sizes.Of(tier))
            return refuse("RowChunk" + num + " = " + std::to_string(row) + " is beyond the tier's " +
                          std::to_string(sizes.Of(tier)) + " chunks");
        const int black = record.black[n];
        // Tier-3 entries skip this test because StoreCourse writes no black index for them, so the
        // value may stem from an earlier course.
        if (tier != Tier::Three && (black < 0 || black >= sizes.blacks))
            return refuse("BlackChunk" + num + " = " + std::to_string(black) + " is beyond the " +
                          std::to_string(sizes.blacks) + " black chunks");
    }
    CourseLayout out;
    out.easy = easy;
    float lastChunkZ = kCourseStartZ;
    int diamonds = 0;
    for (int n = 0; n < chunks; ++n) {
        // A code that names no tier leaves its chunk out; the ones after close the gap.
        if (!IsTierCode(record.tier[n])) continue;
        const Tier tier = static_cast<Tier>(record.tier[n]);
        // Advancing after the skip closes the gap: with entry 1 left out, entry 2 stands at 59
        // instead of 86.
        lastChunkZ += kChunkLength;
        PlacedChunk chunk{tier, record.row[n], tier == Tier::Three ? 0 : record.black[n], lastChunkZ};
        out.difficulty += TierCost(tier) + (chunk.black > 0 ? 1 : 0);
        out.chunks.push_back(chunk);
        if (diamonds <= 1 && n <= 3 && random.Value() < 0.43f) {
            out.diamonds.push_back(Diamond(random, lastChunkZ + 5, lastChunkZ + 20));
            ++diamonds;
        }
    }
    out.finishZ = lastChunkZ + kFinishBeyond;
    if (diamonds == 0) out.diamonds.push_back(Diamond(random, lastChunkZ + 4, lastChunkZ + 14));
    return out;
}

}  // namespace ballcourse
