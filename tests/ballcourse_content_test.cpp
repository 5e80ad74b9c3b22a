// The course's content files: the shipped levels and chunks load, keep to where the course puts
// them and leave the launcher a way through; broken files are refused with one line naming the
// file, the entry and the fault; built in a scene, the pieces carry the tags, triggers and
// bodies the launcher and the balls meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/CourseRules.h"
#include "game/ballcourse/PingPongMove.h"
#include "game/ballcourse/TargetManager.h"
#include "game/common/WorldAnchor.h"
#include "support/TempDir.h"
#include "support/TestAssets.h"

namespace {

using namespace ballcourse;
using eng::Scene;
using eng::SceneObject;
using eng::Vec3;
using nlohmann::json;
namespace fs = std::filesystem;

// Checks the ball course's content at three levels: the shipped templates as geometry, spoiled
// copies of the files through the loader's error text, and built pieces in a running scene. The
// shipped content is loaded once and kept for the whole program, so entries can point into it. For
// geometry, Chunks and Levels list the templates, Built places them 1000 apart along z, and Walk
// with BoxOf or SweptBox measures each piece. For errors, LoadSpoiled damages a fresh copy and
// returns what the loader said. For behaviour, World steps an engine while a Launcher or Ball is
// sent into the pieces.
const CourseContent& Shipped() {
    static const CourseContent content = LoadCourseContent(TestAssets());
    return content;
}

// What the launcher meets: its trigger box, moved by its transform, noting every tag it enters.
class Probe : public eng::Component {
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(SceneObject& other) override { entered.push_back(other.tag); }
    bool Met(const std::string& tag) const { return std::count(entered.begin(), entered.end(), tag) > 0; }
};

// An engine with one scene, loaded inside the constructor: pointers that build stores in a test's
// variables are set by the time the World exists, and they are usable only as long as it does.
struct World {
    explicit World(std::function<void(Scene&)> build) : engine(eng::EngineConfig{.seed = 3}) {
        // The physics system and the canvas come before build, so the pieces it places find both;
        // the score bars of counting targets end up under that canvas.
        engine.RegisterScene("Test", [build](Scene& s) {
            s.System<eng::PhysicsWorld>();
            s.CreateObject(kCourseCanvasName)->AddComponent<eng::Canvas>();
            build(s);
        });
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
    }
    Scene& scene() { return *engine.activeScene(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    eng::Engine engine;
};

// The default turn is the identity, with w first. The position and turn replace whatever the
// template gave its root, while the children keep their places relative to it.
SceneObject* Place(Scene& s, const eng::ObjectTemplate& t, Vec3 at, eng::Quat turn = eng::Quat(1, 0, 0, 0)) {
    SceneObject* o = s.Instantiate(t);
    o->transform.localPosition = at;
    o->transform.localRotation = turn;
    return o;
}

SceneObject* Launcher(Scene& s, float z, float x = 0) {
    SceneObject* o = s.CreateObject("Launcher");
    o->tag = kPlayerTag;
    o->transform.localPosition = Vec3(x, 0.34f, z);
    auto* box = o->AddComponent<eng::BoxCollider>();
    box->size = Vec3(0.9f, 0.5f, 1.0f);
    box->isTrigger = true;
    o->AddComponent<eng::Rigidbody>()->isKinematic = true;
    o->AddComponent<Probe>();
    return o;
}

// Moves in steps of 7/30, about 0.23, and steps the engine after each, so that triggers on the way
// are entered rather than jumped over. From z 12 to 36 that is 103 frames. It stops at toZ or up
// to one step past it, and does nothing for a launcher already there.
void Drive(World& w, SceneObject* launcher, float toZ, const std::function<void()>& eachFrame = {}) {
    while (launcher->transform.localPosition.z < toZ) {
        launcher->transform.localPosition.z += 7.0f / 30;
        w.Step();
        // The default is an empty function, and calling one throws, hence the test.
        if (eachFrame) eachFrame();
    }
}

// Visits the object itself first, then its children depth first, so a check on a root also sees
// the root's own collider and tag.
void Walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (SceneObject* c : o->children()) Walk(c, f);
}

// Starts inside out, with low ends at 1e9 and high ends at -1e9, so the first point added sets
// both ends of every axis. A box with no points stays inside out.
struct Box {
    float xLo = 1e9f, xHi = -1e9f, yLo = 1e9f, yHi = -1e9f, zLo = 1e9f, zHi = -1e9f;
    void Add(Vec3 p) {
        xLo = std::min(xLo, p.x), xHi = std::max(xHi, p.x);
        yLo = std::min(yLo, p.y), yHi = std::max(yHi, p.y);
        zLo = std::min(zLo, p.z), zHi = std::max(zHi, p.z);
    }
};

// The world box of a box collider (every solid piece is a unit box scaled to its size).
Box BoxOf(const SceneObject& o) {
    // The object must have a BoxCollider, as its size is read without a test; callers look for one
    // first or pass pieces known to have it.
    Box b;
    const auto* c = o.GetComponent<eng::BoxCollider>();
    const eng::Mat4 m = o.transform.WorldMatrix();
    // The three bits of k choose the side on x, y and z: k 5 is binary 101, so the corner lies at
    // +x, -y, +z. All eight are needed because a turned piece can reach furthest with any of them:
    // a unit square turned 45 degrees about y is 1.41 wide.
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner((k & 1 ? 0.5f : -0.5f) * c->size.x, (k & 2 ? 0.5f : -0.5f) * c->size.y,
                          (k & 4 ? 0.5f : -0.5f) * c->size.z);
        b.Add(Vec3(m * eng::Vec4(c->center + corner, 1)));
    }
    return b;
}

// Where a piece may be at some time: movers swept over their ends or path, spinners over
// their whole turn.
Box SweptBox(const SceneObject& o) {
    Box b = BoxOf(o);
    if (const auto* m = o.GetComponent<PingPongMove>()) {
        // Half the resting width, added around each position of the piece's centre below.
        const float half = (b.xHi - b.xLo) / 2;
        if (m->wayPointer) {
            // Waypoints are transforms with world positions, so they need no shift. The piece's
            // width is added on both sides of each point; in y and z the point itself is what
            // widens the box.
            for (const eng::Transform* w : m->wayPoints) {
                b.Add(w->position() + Vec3(half, 0, 0));
                b.Add(w->position() - Vec3(half, 0, 0));
            }
        } else if (!m->slidingY) {
            // The limits of a mover are x values in its parent's frame, and shift carries them to
            // world x: under a parent at x 20, a minX of -2 becomes 18. A piece that slides up and
            // down skips this branch, because its minimum and maximum are heights and not x
            // values.
            const float at = o.transform.localPosition.x, shift = o.transform.position().x - at;
            b.Add(Vec3(m->minX + shift - half, b.yLo, b.zLo));
            b.Add(Vec3(m->maxX + shift + half, b.yHi, b.zHi));
        }
    }
    // A spinner turns in the x-y plane, so its ends draw a circle with half its length as radius.
    // A bar scaled to 3 along x gets 1.5 on each side and also 1.5 above and below its centre,
    // whatever its angle at the start.
    if (o.GetComponent<rotator>()) {
        const Vec3 c = o.transform.position();
        const float r = o.transform.localScale.x / 2;
        b.Add(c + Vec3(r, r, 0));
        b.Add(c - Vec3(r, r, 0));
    }
    return b;
}

// Tells pieces that can leave their place from those that stay. The lane and door checks count
// only the latter as walls.
bool Moves(const SceneObject& o) { return o.GetComponent<PingPongMove>() || o.GetComponent<rotator>(); }

struct Entry {
    std::string name;
    // Points into the content held by Shipped, which lives until the program ends, so copies of an
    // Entry stay valid.
    const eng::ObjectTemplate* tmpl;
    float zLo, zHi;  // what its pieces may reach, in its own frame
    float y;         // where it is placed
    bool keepBlackZone;
};

// The order is part of the result: CTier1, CTier2, CTier3, then Blacks. The door check works out a
// chunk's tier and index from its position in this list, so a new group belongs at the end.
std::vector<Entry> Chunks() {
    const CourseContent& c = Shipped();
    std::vector<Entry> out;
    const auto add = [&](const std::vector<eng::ObjectTemplate>& list, const char* name, Tier tier) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            // The threshold may be missing, in which case no chunk of the tier has to keep the
            // zone clear. Otherwise the chunks from that index on do, since a black chunk may be
            // placed before them.
            const auto black = BlackThreshold(tier);
            out.push_back({std::string(name) + "[" + std::to_string(k) + "]", &list[k], -13.5f, 13.5f, 0,
                           black && static_cast<int>(k) >= *black});
        }
    };
    add(c.CTier1, "CTier1", Tier::One);
    add(c.CTier2, "CTier2", Tier::Two);
    add(c.CTier3, "CTier3", Tier::Three);
    // Black chunks are only 3 deep and are placed at kBlackY, so their height checks run at the
    // height the course uses.
    for (std::size_t k = 0; k < c.Blacks.size(); ++k)
        out.push_back({"Blacks[" + std::to_string(k) + "]", &c.Blacks[k], -1.5f, 1.5f, kBlackY, false});
    return out;
}

// A level is placed at the origin and may reach from z 5 to 400, the same limits the loader names
// in its messages.
std::vector<Entry> Levels() {
    std::vector<Entry> out;
    for (std::size_t k = 0; k < Shipped().levels.size(); ++k)
        out.push_back({"level " + std::to_string(k), &Shipped().levels[k], 5, 400, 0, false});
    return out;
}

// Every entry built once, each far along z from the others so they never touch.
struct Built {
    // The order of the members matters. World's constructor loads the scene at once, and that
    // lambda reads entries and fills roots, so both have to be constructed before world.
    explicit Built(std::vector<Entry> list) : entries(std::move(list)) {}
    std::vector<Entry> entries;
    std::vector<SceneObject*> roots;
    World world{[this](Scene& s) {
        float z = 0;
        for (const Entry& e : entries) {
            roots.push_back(Place(s, *e.tmpl, Vec3(0, e.y, z)));
            // Entry k stands at z k * 1000, which the tests subtract again to get back to the
            // entry's own frame. The longest entry ends at 400, so neighbours stay apart.
            z += 1000;
        }
    }};
};

// ---- the shipped files ----------------------------------------------------------------------

TEST(BallCourseContent, ShippedFilesLoadWithTheListsTheCourseNeeds) {
    // Looks at the lists as wholes: the minimum sizes, the rule check of the generator itself,
    // where an empty text means no complaint, and the two single templates beside the lists.
    const CourseContent& c = Shipped();
    EXPECT_EQ(c.levels.size(), static_cast<std::size_t>(kHandMadeLevels));
    EXPECT_GE(c.CTier1.size(), 11u);
    EXPECT_GE(c.CTier2.size(), 9u);
    EXPECT_GE(c.CTier3.size(), 4u);
    EXPECT_GE(c.Blacks.size(), 3u);
    EXPECT_EQ(CheckTierSizes({static_cast<int>(c.CTier1.size()), static_cast<int>(c.CTier2.size()),
                              static_cast<int>(c.CTier3.size()), static_cast<int>(c.Blacks.size())}),
              "");
    EXPECT_TRUE(c.finishLine);
    EXPECT_TRUE(c.diaP);

    World w([&](Scene& s) { Place(s, c.Blacks[0], Vec3(0, 1, 0)); });
    EXPECT_TRUE(w.scene().objects().back()->children().empty()) << "Blacks[0] is never placed: it holds nothing";
}

// For each level finds the finish among the root's direct children, then checks its distance,
// height, turn and trigger, and that the other pieces end before it.
TEST(BallCourseContent, EveryLevelHasItsFinishAsADirectChildLyingFlatAhead) {
    Built b(Levels());
    for (std::size_t k = 0; k < b.roots.size(); ++k) {
        SCOPED_TRACE(b.entries[k].name);
        SceneObject* finish = nullptr;
        // Direct children only, without Walk: a finish nested deeper would leave the pointer null
        // and fail the check below.
        for (SceneObject* c : b.roots[k]->children())
            if (c->tag == kFinishTag) {
                finish = c;
                break;
            }
        ASSERT_NE(finish, nullptr);
        const float z = finish->transform.localPosition.z;
        EXPECT_GE(z, 120);
        EXPECT_LE(z, 200);
        EXPECT_NEAR(finish->transform.localPosition.y, kFinishY, 1e-5f);
        // Turning 90 degrees about x carries the local y axis onto z, so a line lying flat has its
        // y axis pointing straight ahead and along.z is 1.
        const Vec3 along = finish->transform.localRotation * Vec3(0, 1, 0);
        EXPECT_NEAR(along.z, 1, 1e-5f) << "turned 90 degrees about x, as the generated course's line";
        const auto* box = finish->GetComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        // Every piece stands before it: nothing waits past the line.
        Walk(b.roots[k], [&](SceneObject* o) {
            // Trap triggers are left out, since they are areas to drive through and not pieces
            // that stand. The box is the resting one, moved back by the level's k * 1000.
            if (o->GetComponent<eng::BoxCollider>() && o != finish && !o->GetComponent<TrapTrigger>()) {
                EXPECT_LT(BoxOf(*o).zHi - k * 1000.0f, z) << o->name;
            }
        });
    }
}

// Recognises a door by its geometry alone and compares that with IsDoorChunk in both directions: a
// door chunk without a working door fails, and so does a door in a chunk that is not counted as
// one.
TEST(BallCourseContent, DoorChunksAreExactlyTheOnesTheGeneratorCountsAsDoors) {
    Built b(Chunks());
    const CourseContent& c = Shipped();
    for (std::size_t k = 0; k < b.roots.size(); ++k) {
        const Entry& e = b.entries[k];
        if (e.name.rfind("Blacks", 0) == 0) continue;
        SCOPED_TRACE(e.name);
        // Turns the place in the joined list into a tier and an index. With 11 and 9 chunks in the
        // first two tiers, k 10 is CTier1[10], k 11 is CTier2[0] and k 20 is CTier3[0].
        const std::size_t t1 = c.CTier1.size(), t2 = c.CTier2.size();
        const Tier tier = k < t1 ? Tier::One : k < t1 + t2 ? Tier::Two : Tier::Three;
        const int index = static_cast<int>(k < t1 ? k : k < t1 + t2 ? k - t1 : k - t1 - t2);

        // A door: a trap-switched black mover that sweeps over the one opening of a black wall
        // standing across the road at its z.
        std::vector<SceneObject*> statics;
        // Movers are taken from the traps that switch them, so one that runs by itself is not
        // considered as a door panel.
        std::vector<PingPongMove*> switched;
        Walk(b.roots[k], [&](SceneObject* o) {
            if (o->tag == kBlackTag && !Moves(*o)) statics.push_back(o);
            if (auto* t = o->GetComponent<TrapTrigger>()) switched.insert(switched.end(), t->traps.begin(), t->traps.end());
        });
        bool door = false;
        for (PingPongMove* m : switched) {
            const SceneObject& panel = m->gameObject();
            if (panel.tag != kBlackTag || m->sliding) continue;
            // Two boxes of the same panel: swept has to cover the opening at some time, while at,
            // its place before anything moves, has to leave it free.
            const Box swept = SweptBox(panel), at = BoxOf(panel);
            std::vector<std::pair<float, float>> covered;
            for (SceneObject* s : statics) {
                const Box wall = BoxOf(*s);
                // A wall belongs to the panel when the middles of the two lie less than 1 apart
                // along z; other black walls in the chunk would hide or invent openings.
                if (std::fabs((wall.zLo + wall.zHi) / 2 - (at.zLo + at.zHi) / 2) < 1.0f) covered.emplace_back(wall.xLo, wall.xHi);
            }
            std::sort(covered.begin(), covered.end());
            std::vector<std::pair<float, float>> gaps;
            // Goes across the road from -4.5 to 4.5, with reach as the right end of what is
            // covered so far. Walls from -4.5 to -0.9 and from 0.9 to 4.5 leave one gap, -0.9 to
            // 0.9. The walls must be sorted by their left edge for this to work.
            float reach = -4.5f;
            for (auto [lo, hi] : covered) {
                if (lo > reach + 0.01f) gaps.emplace_back(reach, lo);
                // The maximum matters when one wall lies within another: the shorter one must not
                // pull reach back and open a gap that is not there.
                reach = std::max(reach, hi);
            }
            // What is left between the last wall and the road's edge is an opening too; the 0.01
            // keeps rounding from counting as one.
            if (reach < 4.49f) gaps.emplace_back(reach, 4.5f);
            // Exactly one gap, wide enough for the launcher, covered from edge to edge by the
            // sweep, with the panel starting wholly to one side of it. In the example above the
            // panel has to sweep from -0.9 to 0.9 and start left of -0.9 or right of 0.9, each
            // within 0.01.
            if (gaps.size() == 1 && gaps[0].second - gaps[0].first >= 1.4f && swept.xLo <= gaps[0].first + 0.01f &&
                swept.xHi >= gaps[0].second - 0.01f && (at.xHi < gaps[0].first + 0.01f || at.xLo > gaps[0].second - 0.01f))
                door = true;  // and it starts open
        }
        EXPECT_EQ(door, IsDoorChunk(tier, index));
    }
}

// Measures movers and spinners over their whole travel, so a piece that only sometimes leaves its
// chunk is caught too.
TEST(BallCourseContent, EveryPieceStaysWithinItsChunkAndClearOfTheBlackChunkBeforeIt) {
    Built b(Chunks());
    for (std::size_t k = 0; k < b.roots.size(); ++k) {
        const Entry& e = b.entries[k];
        SCOPED_TRACE(e.name);
        const float z0 = k * 1000.0f;
        Walk(b.roots[k], [&](SceneObject* o) {
            // Objects without a box collider have no extent to measure, such as a chunk's root
            // that only groups its pieces.
            if (!o->GetComponent<eng::BoxCollider>()) return;
            const Box box = SweptBox(*o);
            EXPECT_GE(box.xLo, -4.6f) << o->name;
            EXPECT_LE(box.xHi, 4.6f) << o->name;
            EXPECT_GE(box.zLo - z0, e.zLo - 1e-3f) << o->name;
            EXPECT_LE(box.zHi - z0, e.zHi + 1e-3f) << o->name;
            EXPECT_GE(box.yLo, -0.05f) << o->name << ": placed where the course puts it, nothing sinks into the road";
            // A trap area may lie in the black chunk's zone because it blocks nothing. Being a
            // trigger alone is not enough for this: a counting target is a trigger too and still
            // has to keep clear.
            const bool trigger = o->GetComponent<eng::BoxCollider>()->isTrigger && o->GetComponent<TrapTrigger>();
            if (e.keepBlackZone && !trigger) {
                // The piece has to end before the zone or begin after it. One from -6 to 0 has
                // both ends outside and still fails, as it runs right through.
                EXPECT_TRUE(box.zHi - z0 <= -5 || box.zLo - z0 >= -1) << o->name << " stands where a black chunk may";
            }
        });
    }
}

// The launcher (0.9 wide, its centre kept within 3.95 of the middle) needs an opening of 1.4 at
// every step of the road that nothing it cannot shoot away closes for good: static black walls,
// and targets a blue or black piece shields from the balls.
TEST(BallCourseContent, EveryChunkAndLevelLeavesTheLauncherALane) {
    // Levels go after the chunks, and each entry brings its own z limits, so a single loop serves
    // both.
    std::vector<Entry> all = Chunks();
    for (const Entry& e : Levels()) all.push_back(e);
    Built b(all);
    for (std::size_t k = 0; k < b.roots.size(); ++k) {
        SCOPED_TRACE(b.entries[k].name);
        std::vector<Box> walls, shields, targets;
        Walk(b.roots[k], [&](SceneObject* o) {
            // Movers and spinners are left out: they may stand in the way for a while, but they do
            // not close a place for good.
            if (!o->GetComponent<eng::BoxCollider>() || Moves(*o)) return;
            const Box box = BoxOf(*o);
            if (o->tag == kBlackTag) walls.push_back(box), shields.push_back(box);
            // Blue pieces do not count as walls here, only as shields, and only when they reach
            // below 0.5, low enough to stand in a ball's way.
            if (o->tag == kBlueTag && box.yLo < 0.5f) shields.push_back(box);
            if (o->tag == kTargetTag) targets.push_back(box);
        });
        for (const Box& t : targets) {
            // Shielded when every line a ball can take at its width meets a piece first.
            std::vector<std::pair<float, float>> cover;
            // A shield must end at or before the target's front and lie less than 20 in front of
            // it; whatever is further back or behind the target does not protect it.
            for (const Box& s : shields)
                if (s.zHi <= t.zLo + 0.01f && s.zHi > t.zLo - 20) cover.emplace_back(s.xLo, s.xHi);
            std::sort(cover.begin(), cover.end());
            // Follows the shields from the target's left edge to the right. For a target from -0.4
            // to 0.4, shields from -1 to 0 and from 0.03 to 1 join up, because a slit of up to
            // 0.05 counts as closed; reach becomes 1, past 0.4, so the target is shielded.
            float reach = t.xLo;
            for (auto [lo, hi] : cover)
                if (lo <= reach + 0.05f) reach = std::max(reach, hi);
            // A target that cannot be shot away stays where it is, so from here on it counts as a
            // wall.
            if (reach >= t.xHi) walls.push_back(t);
        }
        const float z0 = b.entries[k].zLo + k * 1000.0f, z1 = b.entries[k].zHi + k * 1000.0f;
        // Cuts the road into slices 0.05 apart, the thinnest a piece may be by the loader's own
        // limit on size.
        for (float z = z0; z <= z1; z += 0.05f) {
            std::vector<std::pair<float, float>> blocked;
            for (const Box& w : walls)
                if (w.zLo <= z && w.zHi >= z) blocked.emplace_back(w.xLo, w.xHi);
            std::sort(blocked.begin(), blocked.end());
            // The edges are 4.4 because the launcher's centre keeps within 3.95 and half its width
            // is 0.45. Walls from -4.5 to -1 and from 1 to 4.5 leave a widest opening of 2; a
            // slice without walls leaves 8.8.
            float widest = 0, from = -4.4f;
            for (auto [lo, hi] : blocked) {
                // The difference is negative where walls overlap or start beyond the edge. That
                // does no harm, as widest starts at 0 and only grows.
                widest = std::max(widest, std::min(lo, 4.4f) - from);
                from = std::max(from, hi);
            }
            widest = std::max(widest, 4.4f - from);
            // ASSERT ends the test at the first closed slice; otherwise one long wall would report
            // the same fault for every 0.05 of its depth.
            ASSERT_GE(widest, 1.4f) << "no lane at z " << z - k * 1000.0f;
        }
    }
}

// ---- broken files ---------------------------------------------------------------------------

struct BadCase {
    // Name of the file inside the course folder. When spoil and text are both null, that file is
    // deleted from the copy.
    const char* file;
    std::function<void(json&)> spoil;  // null: the file is replaced by text
    const char* text;
    // Null has its own meaning in each test: the first expects a complaint about invalid JSON,
    // whose details are the parser's, while the tests of accepted files leave it unused.
    const char* message;  // after "<path>: "
};

json Read(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Loads a copy of the shipped files, one of them spoiled; what the loader said, or "(accepted)".
std::string LoadSpoiled(const fs::path& folder, const BadCase& c) {
    // The folder must be a fresh one for every call: copy_file throws when the file already
    // exists, so a second case in the same folder would not get as far as the loader.
    fs::create_directories(folder / "course");
    for (const auto& f : fs::directory_iterator(TestAssets() / "course"))
        fs::copy_file(f.path(), folder / "course" / f.path().filename());
    const fs::path target = folder / "course" / c.file;
    // The three ways to spoil a file, in order: edit the parsed JSON, replace the whole text, or
    // delete the file. The unnamed streams close at the end of their statements, so the loader
    // reads finished files.
    if (c.spoil) {
        json j = Read(target);
        c.spoil(j);
        std::ofstream(target) << j.dump(1);
    } else if (c.text) {
        std::ofstream(target) << c.text;
    } else {
        fs::remove(target);
    }
    try {
        LoadCourseContent(folder);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(BallCourseContent, ABrokenFileIsRefusedWithOneLineNamingTheFileTheEntryAndTheFault) {
    // Each row changes one thing in a file that is otherwise good, so the message can be compared
    // whole. The numbers follow from the piece: one that is 0.8 wide moved to x 4.3 reaches 4.3 +
    // 0.4 = 4.70, past the road's 4.60.
    const BadCase cases[] = {
        {"level05.json", nullptr, nullptr, "cannot be read (missing file or no permission)"},
        {"level03.json", nullptr, "{\"pieces\": [", nullptr},
        {"level03.json", [](json& j) { j["pieces"][4]["kind"] = "wal"; }, nullptr,
         "pieces[4].kind: unknown kind \"wal\" (known: black, blue, counter, diamond, door, finish, ramp, spinner, "
         "target, trap)"},
        {"level03.json", [](json& j) { j["pieces"][2]["at"] = "left"; }, nullptr, "pieces[2].at: must be two numbers [x, z]"},
        {"level03.json", [](json& j) { j["pieces"][4]["size"] = {1, 0, 1}; }, nullptr,
         "pieces[4].size[1]: must be a number from 0.05 to 10.00, not 0"},
        {"level03.json", [](json& j) { j["pieces"][4]["size"] = {1, 1}; }, nullptr,
         "pieces[4].size: must be three numbers [x, y, z]"},
        {"level03.json", [](json& j) { j["pieces"][1]["szie"] = 1; }, nullptr, "pieces[1].szie: is not a field of a target piece"},
        {"level03.json", [](json& j) { j["pieces"][0]["at"] = {4.3, 18}; }, nullptr,
         "pieces[0]: reaches x 4.70, beyond the road's -4.60 to 4.60"},
        {"level03.json", [](json& j) { j["pieces"][0]["at"] = {0, 5.2}; }, nullptr,
         "pieces[0]: reaches z 4.80, beyond the level's 5.00 to 400.00"},
        {"level07.json",
         [](json& j) {
             // The finish is the last piece of this level, so dropping the last one leaves a level
             // without it.
             auto& p = j["pieces"];
             p.erase(p.size() - 1);
         },
         nullptr, "pieces: a level needs a piece of kind \"finish\""},
        {"level07.json", [](json& j) { j["pieces"][1]["movers"][0] = "gate9"; }, nullptr,
         "pieces[1].movers[0]: no mover has the id \"gate9\""},
        {"level07.json", [](json& j) { j["pieces"][1]["movers"] = {"gate9"}; }, nullptr,
         "pieces[1].movers[0]: no mover has the id \"gate9\""},
        {"level07.json", [](json& j) { j["pieces"].back()["at"] = {0, 230}; }, nullptr,
         "pieces[21].at: a level's finish stands at z 120.00 to 200.00, not 230.00"},
        {"chunks.json", [](json& j) { j["CTier1"][2]["pieces"][0]["at"] = {0, 13.3}; }, nullptr,
         "CTier1[2].pieces[0]: reaches z 13.55, beyond the chunk's -13.50 to 13.50"},
        {"chunks.json", [](json& j) { j["CTier3"].erase(j["CTier3"].size() - 1), j["CTier3"].erase(0); }, nullptr,
         "CTier3: holds 3 chunks; it needs at least 4"},
        {"chunks.json", [](json& j) { j["CTier2"][2]["pieces"].push_back({{"kind", "door"}, {"at", {0, 10}}, {"gap", 1.8}}); },
         nullptr, "CTier2[2]: holds a door, but only CTier1[10] and CTier2 from index 7 on are door chunks"},
        {"chunks.json", [](json& j) { j["CTier1"][10]["pieces"].erase(2); }, nullptr,
         "CTier1[10]: is a door chunk, so it needs a piece of kind \"door\""},
        {"chunks.json", [](json& j) { j["CTier2"][8]["pieces"][1]["gap"] = 1.2; }, nullptr,
         "CTier2[8].pieces[1].gap: must be 1.40 or more, or the launcher cannot pass"},
        {"chunks.json", [](json& j) { j["CTier1"][5]["pieces"][0]["at"] = {-2.5, -3}; }, nullptr,
         "CTier1[5].pieces[0]: reaches into z -5 to -1, which a black chunk may take before this chunk"},
        {"chunks.json", [](json& j) { j["Blacks"][0]["pieces"] = j["Blacks"][1]["pieces"]; }, nullptr,
         "Blacks[0]: is never placed, so it must hold no pieces"},
        {"chunks.json", [](json& j) { j["Blacks"][1]["pieces"][0]["kind"] = "target"; }, nullptr,
         "Blacks[1].pieces[0].kind: a target does not belong here"},
        {"chunks.json", [](json& j) { j["CTier1"][7]["pieces"][1]["move"].erase("moving"); }, nullptr,
         "CTier1[7].pieces[1].move: never moves: give it \"moving\": true or an id a trap names"},
        {"chunks.json", [](json& j) { j["CTier1"][7]["pieces"][1]["move"]["mode"] = "hover"; }, nullptr,
         "CTier1[7].pieces[1].move.mode: must be one of glide, slide, slideY, path"},
        {"chunks.json", [](json& j) { j.erase("diaP"); }, nullptr, "diaP: is missing: a piece of kind \"diamond\""},
    };
    for (const BadCase& c : cases) {
        // Made inside the loop, so each case spoils its own copy and no earlier damage is left
        // over.
        TempDir dir("course-content");
        const fs::path target = dir.path() / "course" / c.file;
        const std::string what = LoadSpoiled(dir.path(), c);
        SCOPED_TRACE(c.message ? c.message : c.text);
        EXPECT_EQ(what.find('\n'), std::string::npos);
        const std::string head = target.string() + ": ";
        // With a message the whole text must match, path included. Without one only the start is
        // compared, because the rest comes from the parser.
        if (c.message)
            EXPECT_EQ(what, head + c.message);
        else
            EXPECT_EQ(what.rfind(head + "not valid JSON (", 0), 0u) << what;
    }
}

// Every number is finite and in its range before the road check sees it: past a float's range
// a value turns infinite, a turn of 3e38 makes a piece's reach NaN, and NaN passes every
// comparison.
TEST(BallCourseContent, ANumberOutOfItsRangeIsRefusedWhateverTheRoadCheckWouldSay) {
    // Builds a spoil function that sets one field of piece k in a level. It captures by value,
    // since the function is called long after these parameters are gone.
    auto piece = [](int k, const char* field, json v) {
        return [=](json& j) { j["pieces"][k][field] = v; };
    };
    // Does the same for a chunk file, but hands the chosen piece to f, so that nested fields such
    // as a move's path can be reached too.
    auto chunk = [](const char* tier, int c, int k, std::function<void(json&)> f) {
        return [=](json& j) { f(j[tier][c]["pieces"][k]); };
    };
    // The messages show the number as written in the file. A float holds no more than about
    // 3.4e38, so 1e39 would turn into infinity on the way; seeing 1e+39 in the text shows that the
    // value was judged before that.
    const BadCase cases[] = {
        {"level03.json", piece(3, "turn", 3e38), nullptr, "pieces[3].turn: must be a number from -360.00 to 360.00 (degrees), not 3e+38"},
        {"level03.json", piece(3, "turn", -1e39), nullptr, "pieces[3].turn: must be a number from -360.00 to 360.00 (degrees), not -1e+39"},
        {"level03.json", piece(3, "turn", 400), nullptr, "pieces[3].turn: must be a number from -360.00 to 360.00 (degrees), not 400"},
        {"level03.json", piece(4, "size", {1e38, 0.8, 0.8}), nullptr, "pieces[4].size[0]: must be a number from 0.05 to 400.00, not 1e+38"},
        {"level03.json", piece(4, "size", {0.8, 1e38, 0.8}), nullptr, "pieces[4].size[1]: must be a number from 0.05 to 10.00, not 1e+38"},
        {"level03.json", piece(4, "size", {1e39, 0.8, 1e39}), nullptr, "pieces[4].size[0]: must be a number from 0.05 to 400.00, not 1e+39"},
        {"level03.json", piece(4, "size", {0.8, 0.8, -1}), nullptr, "pieces[4].size[2]: must be a number from 0.05 to 400.00, not -1"},
        {"level03.json", piece(4, "size", {0.01, 0.8, 0.8}), nullptr, "pieces[4].size[0]: must be a number from 0.05 to 400.00, not 0.01"},
        {"level03.json", piece(4, "y", 1e38), nullptr,
         "pieces[4].y: must be a number from 0.00 to 10.00 (a height above the floor), not 1e+38"},
        {"level03.json", piece(4, "y", -0.5), nullptr,
         "pieces[4].y: must be a number from 0.00 to 10.00 (a height above the floor), not -0.5"},
        {"level03.json", piece(4, "mass", 1e-30), nullptr, "pieces[4].mass: must be a number from 0.01 to 100.00, not 1e-30"},
        {"level03.json", piece(4, "mass", 1e38), nullptr, "pieces[4].mass: must be a number from 0.01 to 100.00, not 1e+38"},
        {"level03.json", piece(4, "at", {1e39, 34}), nullptr, "pieces[4].at[0]: must be a number from -4.60 to 4.60, not 1e+39"},
        {"level03.json", piece(4, "at", {0, -3e38}), nullptr, "pieces[4].at[1]: must be a number from 5.00 to 400.00, not -3e+38"},
        {"level07.json", [](json& j) { j["pieces"][2]["move"]["min"] = -1e39; }, nullptr,
         "pieces[2].move.min: must be a number from -4.60 to 4.60 (across the road), not -1e+39"},
        {"level11.json", [](json& j) { j["pieces"][6]["move"]["max"] = 1e38; }, nullptr,
         "pieces[6].move.max: must be a number from 0.00 to 10.00 (a height above the floor), not 1e+38"},
        {"chunks.json", chunk("CTier2", 6, 2, [](json& p) { p["move"]["path"][1] = {0, 1e38}; }), nullptr,
         "CTier2[6].pieces[2].move.path[1][1]: must be a number from -13.50 to 13.50, not 1e+38"},
        {"chunks.json", chunk("CTier2", 8, 1, [](json& p) { p["gap"] = 3e38; }), nullptr,
         "CTier2[8].pieces[1].gap: must be a number from 0.00 to 9.20 (the opening's width), not 3e+38"},
        {"chunks.json", chunk("CTier2", 8, 1, [](json& p) { p["trap"] = {-1e38, 10}; }), nullptr,
         "CTier2[8].pieces[1].trap[0]: must be a number from -13.50 to 13.50, not -1e+38"},
        {"chunks.json", [](json& j) { j["Blacks"][1]["pieces"][0]["turn"] = "90"; }, nullptr,
         "Blacks[1].pieces[0].turn: must be a number from -360.00 to 360.00 (degrees)"},
        {"chunks.json", [](json& j) { j["finishLine"]["at"] = {0, 3e38}; }, nullptr,
         "finishLine.at[1]: must be a number from -13.50 to 13.50, not 3e+38"},
    };
    for (const BadCase& c : cases) {
        TempDir dir("course-content");
        SCOPED_TRACE(c.message);
        EXPECT_EQ(LoadSpoiled(dir.path(), c), (dir.path() / "course" / c.file).string() + ": " + c.message);
    }
}

// The ends of each range belong to it, however a float rounds them.
TEST(BallCourseContent, NumbersAtTheEndsOfTheirRangesLoad) {
    // Decimal limits are where rounding bites: 0.01 as a float is slightly less than 0.01 as a
    // double, so comparing the one with the other would refuse a mass of exactly 0.01.
    const BadCase cases[] = {
        {"level03.json", [](json& j) { j["pieces"][4]["mass"] = 0.01; }, nullptr, nullptr},
        {"level03.json", [](json& j) { j["pieces"][4]["mass"] = 100; }, nullptr, nullptr},
        {"level03.json", [](json& j) { j["pieces"][4]["y"] = 10; }, nullptr, nullptr},
        {"level03.json", [](json& j) { j["pieces"][4]["size"] = {0.05, 0.05, 0.05}; }, nullptr, nullptr},
        {"level03.json", [](json& j) { j["pieces"][3]["turn"] = -360; }, nullptr, nullptr},
        {"level11.json", [](json& j) { j["pieces"][6]["move"] = {{"mode", "slideY"}, {"min", 0}, {"max", 10}}; }, nullptr,
         nullptr},
    };
    for (const BadCase& c : cases) {
        TempDir dir("course-content");
        EXPECT_EQ(LoadSpoiled(dir.path(), c), "(accepted)");
    }
}

// Pieces piled on one spot cost memory with the square of their count, so what one level or
// chunk may hold is bounded; the shipped ones hold at most 36 pieces.
TEST(BallCourseContent, AnEntryHoldingMoreThanTheLimitIsRefusedWithTheLimitNamed) {
    // Makes n equal targets on one spot. They are valid one by one, so their number is the only
    // thing the loader can object to.
    auto pile = [](std::size_t n) {
        return json::array_t(n, json{{"kind", "target"}, {"at", {0, 18}}, {"size", {0.8, 0.8, 0.8}}});
    };
    // The level starts with 26 pieces, so 1000 more make the 1026 in the message. The other rows
    // go one past their limit: 129 pieces, 33 ids, 33 waypoints.
    const BadCase cases[] = {
        {"level03.json",
         [&](json& j) {
             for (auto& p : pile(1000)) j["pieces"].push_back(p);
         },
         nullptr, "pieces: holds 1026 pieces; the limit is 128"},
        {"chunks.json",
         [&](json& j) {
             j["CTier1"][0]["pieces"] = pile(129);
             // The pile's own z 18 suits a level but lies beyond a chunk's 13.5, so it is moved to
             // keep the count as the only fault.
             for (auto& p : j["CTier1"][0]["pieces"]) p["at"] = {0, 10};
         },
         nullptr, "CTier1[0].pieces: holds 129 pieces; the limit is 128"},
        {"level07.json", [](json& j) { j["pieces"][1]["movers"] = json::array_t(33, "gate1"); }, nullptr,
         "pieces[1].movers: holds 33 ids; the limit is 32"},
        {"chunks.json",
         [](json& j) { j["CTier2"][6]["pieces"][2]["move"]["path"] = json::array_t(33, json{0, 4}); }, nullptr,
         "CTier2[6].pieces[2].move.path: holds 33 waypoints; the limit is 32"},
    };
    for (const BadCase& c : cases) {
        TempDir dir("course-content");
        SCOPED_TRACE(c.message);
        EXPECT_EQ(LoadSpoiled(dir.path(), c), (dir.path() / "course" / c.file).string() + ": " + c.message);
    }

    // At the limit the level loads and builds, its pile and all.
    TempDir dir("course-content");
    const BadCase full{"level03.json",
                       [&](json& j) {
                           // Fills the level up to the limit: with 26 pieces there already, 102
                           // are added. The size is read once, before the loop begins to change
                           // it.
                           for (auto& p : pile(128 - j["pieces"].size())) j["pieces"].push_back(p);
                       },
                       nullptr, nullptr};
    ASSERT_EQ(LoadSpoiled(dir.path(), full), "(accepted)");
    const CourseContent content = LoadCourseContent(dir.path());
    SceneObject* level = nullptr;
    World w([&](Scene& s) { level = Place(s, content.levels[3], Vec3(0)); });
    // Thirty frames with a pile of bodies inside one another, to show that the limit is one the
    // physics can bear and not just the loader.
    w.Step(30);
    EXPECT_EQ(level->children().size(), 128u);
}

// ---- built in a scene -----------------------------------------------------------------------

TEST(BallCourseContent, ADoorShutsAndOpensWhileTheLauncherIsInItsTrapAndTheWallsStandStill) {
    // The chunk's middle is placed at z 32, so it covers 18.5 to 45.5 and the launcher at 12
    // starts before it, outside its trap. The launcher then drives through while each frame notes
    // the panel's state.
    SceneObject* launcher = nullptr;
    World w([&](Scene& s) {
        Place(s, Shipped().CTier1[10], Vec3(0, 0, 32));
        launcher = Launcher(s, 12);
    });
    SceneObject* panel = w.scene().Find("Door panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->tag, kBlackTag);
    ASSERT_NE(panel->GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_TRUE(panel->GetComponent<eng::Rigidbody>()->isKinematic) << "kinematic, so it shoves what it meets";
    for (const char* name : {"Door wall left", "Door wall right"}) {
        SceneObject* wall = w.scene().Find(name);
        ASSERT_NE(wall, nullptr) << name;
        EXPECT_EQ(wall->tag, kBlackTag);
        EXPECT_EQ(wall->GetComponent<eng::Rigidbody>(), nullptr) << "static";
    }
    SceneObject* trap = w.scene().Find("Door trap");
    ASSERT_NE(trap, nullptr);
    EXPECT_TRUE(trap->GetComponent<eng::BoxCollider>()->isTrigger);

    auto* mover = panel->GetComponent<PingPongMove>();
    // The x at which the panel waits before the trap is met, kept for the last check.
    const float open = panel->transform.localPosition.x;
    bool moved = false;
    float nearest = 99;  // how near the panel came to shutting the gap at x 0
    Drive(w, launcher, 36, [&] {
        if (mover->moving) moved = true;
        // Taken every frame, because the panel swings to and fro: by the end of the drive it may
        // have closed and opened again.
        nearest = std::min(nearest, std::fabs(panel->transform.localPosition.x));
    });
    EXPECT_TRUE(moved);
    EXPECT_LT(nearest, 0.15f);
    Drive(w, launcher, 42);
    EXPECT_FALSE(mover->moving) << "past the trap the door stops";
    // Leaving the trap stops the panel where it is; it does not go back to its starting place.
    EXPECT_NE(panel->transform.localPosition.x, open);
}

TEST(BallCourseContent, TheLauncherMeetsALevelsFinishTheFinishLineAndADiamond) {
    SceneObject* onLevel = nullptr;
    SceneObject* onCourse = nullptr;
    SceneObject* level = nullptr;
    SceneObject* line = nullptr;
    World w([&](Scene& s) {
        // Level and generated course share one scene, 20 apart in x. The road reaches 4.6 to each
        // side, so neither launcher touches the other's pieces.
        level = Place(s, Shipped().levels[0], Vec3(0));
        // A generated course's line and diamond, placed as the level manager places them.
        line = Place(s, Shipped().finishLine, Vec3(20, kFinishY, 155), eng::EulerDegrees(90, 0, 0));
        // Shifted 1.5 from the middle of the course, and the launcher on that side is shifted as
        // much, so it drives straight over the diamond at z 140 and the line at z 155.
        Place(s, Shipped().diaP, Vec3(20 + 1.5f, 0, 140));
        onLevel = Launcher(s, 0);
        onCourse = Launcher(s, 130, 20 + 1.5f);
    });
    EXPECT_EQ(line->tag, kFinishTag);
    EXPECT_TRUE(line->GetComponent<eng::BoxCollider>()->isTrigger);
    SceneObject* gem = w.scene().Find("Diamond");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->tag, kDiamondTag);
    EXPECT_TRUE(gem->GetComponent<eng::BoxCollider>()->isTrigger);

    // Run the launcher on the course beside the level (x 20), and through the level's lane of
    // first targets removed: only what it meets on purpose counts here.
    Walk(level, [](SceneObject* o) {
        if (o->tag == kTargetTag) o->SetActive(false);
    });
    float finishZ = 0;
    for (SceneObject* c : level->children())
        if (c->tag == kFinishTag) finishZ = c->transform.localPosition.z;
    // Both launchers move in the same frames, which Drive cannot do for two. A level's finish lies
    // at z 120 or more, so by then the other launcher has gone from 130 to at least 250, well past
    // the diamond and the line.
    while (onLevel->transform.localPosition.z < finishZ + 1) {
        onLevel->transform.localPosition.z += 7.0f / 30;
        onCourse->transform.localPosition.z += 7.0f / 30;
        w.Step();
    }
    EXPECT_TRUE(onLevel->GetComponent<Probe>()->Met(kFinishTag));
    EXPECT_TRUE(onCourse->GetComponent<Probe>()->Met(kDiamondTag));
    EXPECT_TRUE(onCourse->GetComponent<Probe>()->Met(kFinishTag));
}

// A free body, not a kinematic one, so it pushes what it hits and is pushed back. The mass of 1 is
// what the targets' masses below 0.5 are to be compared with.
SceneObject* Ball(Scene& s, Vec3 at) {
    SceneObject* b = s.CreateObject("Ball");
    b->tag = kBallTag;
    b->transform.localPosition = at;
    b->transform.localScale = Vec3(0.5f);
    b->AddComponent<eng::SphereCollider>();
    b->AddComponent<eng::Rigidbody>()->mass = 1;
    return b;
}

TEST(BallCourseContent, ABallKnocksATargetAwayAndACountingTargetCountsItOnItsBar) {
    const CourseContent& c = Shipped();
    SceneObject* target = nullptr;
    SceneObject* counter = nullptr;
    World w([&](Scene& s) {
        SceneObject* level = Place(s, c.levels[0], Vec3(0));
        // Relies on the level's first piece being a plain target, which the assertion after the
        // build confirms before anything is shot at it.
        target = level->children()[0];
        SceneObject* chunk = Place(s, c.CTier1[6], Vec3(0, 0, 100));  // the counting post at x 0, z 4
        counter = chunk->FindDescendant("CountTarget");
    });
    ASSERT_EQ(target->tag, kTargetTag);
    ASSERT_NE(counter, nullptr);
    auto* rb = target->GetComponent<eng::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_LT(rb->mass, 0.5f);

    auto* tm = counter->GetComponent<TargetManager>();
    ASSERT_NE(tm, nullptr);
    EXPECT_TRUE(counter->GetComponent<eng::BoxCollider>()->isTrigger);
    // Ends the test when the counts are wrong, because FillBars[0] is read just below.
    ASSERT_EQ(tm->FillBars.size(), 3u);
    ASSERT_EQ(tm->fillSprs.size(), 4u);
    eng::Image* bar = tm->FillBars[0];
    EXPECT_EQ(bar->fillMethod, eng::FillMethod::Horizontal);
    EXPECT_EQ(bar->fillAmount, 0);
    // The filled picture is a child of the bar's own object, and that object hangs on the canvas
    // and not on the target, so it needs a WorldAnchor to follow its target.
    SceneObject* barObj = bar->gameObject().parent();
    EXPECT_EQ(barObj->parent(), w.scene().Find(kCourseCanvasName));
    EXPECT_NE(barObj->GetComponent<WorldAnchor>(), nullptr);

    // Every picture the bars can show is one the game registers.
    eng::Content looks;
    // Collects the pictures into an empty Content, so a name found there was registered by this
    // call and not by another part of the game.
    RegisterCoursePieceLooks(looks);
    std::set<std::string> names;
    for (const auto& p : looks.pictures()) names.insert(p.name);
    for (const std::string& s : tm->fillSprs) EXPECT_TRUE(names.count(s)) << s;
    for (eng::Image* i : tm->FillBars) EXPECT_TRUE(names.count(i->sprite)) << i->sprite;

    // Copied before the shots, since the target is about to move and the distance it travels is
    // measured from here.
    const Vec3 from = target->transform.position();
    const Vec3 counterAt = counter->transform.position();
    // Each ball starts 8 in front of its aim along z and flies straight at it; at a speed of 35
    // that takes about a quarter of a second.
    auto* shot = Ball(w.scene(), from + Vec3(0, 0.2f, -8))->GetComponent<eng::Rigidbody>();
    auto* counted = Ball(w.scene(), Vec3(counterAt.x, 0.54f, counterAt.z - 8))->GetComponent<eng::Rigidbody>();
    w.Step();
    shot->SetVelocity(Vec3(0, 0, 35));
    counted->SetVelocity(Vec3(0, 0, 35));
    w.Step(30);
    EXPECT_GT(glm::length(target->transform.position() - from), 2.0f) << "a light target is knocked well away";
    // Exactly one after thirty frames: a ball counts once when it enters, not again for each frame
    // it spends inside the trigger.
    EXPECT_EQ(tm->CurrentScore, 1);
    // One hit fills the first bar by one share, fillAdd, starting from the 0 checked before the
    // shot.
    EXPECT_NEAR(bar->fillAmount, tm->fillAdd, 1e-5f);
    // The bar rides over its target.
    EXPECT_NEAR(barObj->transform.position().z, counter->transform.position().z, 1e-4f);
    // The anchor keeps the bar at its target's z and lifts it above the target.
    EXPECT_GT(barObj->transform.position().y, counter->transform.position().y);
}

}  // namespace
