/*
 * Turns checked Piece data into scene objects. A level's template makes a root, feeds the entry's
 * pieces to a Builder in order, then calls WireTraps, which joins traps to movers through the ids
 * gathered while building. Movers, spinners and door panels become kinematic bodies and targets
 * free ones, while traps, counters, diamonds and the finish are triggers. A counter also looks for
 * the course canvas to hang its fill bar on, drawn with the pictures that AddCountingBarPictures
 * registers.
 */
#include "game/ballcourse/CoursePieces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Content.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PictureCanvas.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/PingPongMove.h"
#include "game/ballcourse/TargetManager.h"
#include "game/common/Builders.h"
#include "game/common/SceneUi.h"
#include "game/common/WorldAnchor.h"

namespace ballcourse {

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

constexpr Color kTargetOrange = Color::Rgb255(255, 138, 36);
constexpr Color kTargetYellow = Color::Rgb255(255, 202, 48);
constexpr Color kBlack = Color::Rgb255(26, 26, 32);
constexpr Color kDoorPanel = Color::Rgb255(52, 50, 62);
constexpr Color kBlue = Color::Rgb255(40, 112, 232);
constexpr Color kCounter = Color::Rgb255(122, 152, 132);
constexpr Color kRamp = Color::Rgb255(176, 184, 204);
constexpr Color kGem = Color::Rgb255(64, 232, 252);
constexpr Color kCheckDark = Color::Rgb255(30, 30, 36);
constexpr Color kCheckLight = Color::Rgb255(250, 250, 250);
constexpr Color kBarTrack = Color::Rgb255(20, 30, 40, 0.55f);
constexpr Color kBarFill = Color::Rgb255(255, 214, 64);

const char* kCountFill = "course_count_fill";
const char* kCountFrame5 = "course_count_frame5";
const char* kCountFrame10 = "course_count_frame10";
const char* kCountFrame15 = "course_count_frame15";

// The bar floats this far above the counting target, and only while the target is this near
// ahead of the camera: farther ones would crowd the horizon with bars.
constexpr float kBarAbove = 0.9f;
// Compared with the depth WorldToScreenPoint returns in z, so it is a distance ahead of the
// camera, not along the road.
constexpr float kBarShownWithin = 45;
constexpr Vec2 kBarSize{150, 26};  // read at a glance while the target runs at you

using builders::Mesh;

eng::Quat Turn(float degrees) { return eng::EulerDegrees(0, degrees, 0); }

// Keeps a counting target's bar over it: the bar's own transform holds the world point its
// WorldAnchor lays it out at.
class CountBarFollow : public eng::Component {
public:
    SceneObject* bar = nullptr;
    void Start() override { Follow(); }
    void Update() override { Follow(); }

private:
    // Moves the bar even while it is hidden, so it is already in place when it comes back. Without
    // a main camera the bar stays shown.
    void Follow() {
        if (!bar) return;
        const Vec3 over = transform().position() + Vec3(0, kBarAbove, 0);
        bar->transform.SetPosition(over);
        bool shown = true;
        if (eng::Camera* cam = eng::Camera::Main(scene())) {
            // Just the depth is read, so a dummy 1 by 1 screen size is enough.
            const float ahead = cam->WorldToScreenPoint(over, Vec2(1, 1)).z;
            shown = ahead > 0 && ahead < kBarShownWithin;
        }
        if (bar->activeSelf() != shown) bar->SetActive(shown);
    }
};

// Lives for one placing of one entry. Call Build for the pieces first and WireTraps once
// afterwards; ids resolve only within that entry, so two placed copies of a chunk do not drive
// each other's movers.
class Builder {
public:
    Builder(eng::Scene& s, SceneObject* root) : s_(s), root_(root) {}

    // The index counts pieces of all kinds and matters to targets alone, for their colour.
    void Build(const Piece& p, int index) {
        switch (p.kind) {
            case PieceKind::Target: Target(p, index); break;
            case PieceKind::Black: Moved(Solid(p, kBlackTag, kBlack, eng::MeshKind::Cube), p); break;
            case PieceKind::Blue: Moved(Solid(p, kBlueTag, kBlue, eng::MeshKind::Cube), p); break;
            case PieceKind::Counter: Counter(p); break;
            case PieceKind::Ramp: Ramp(p); break;
            case PieceKind::Spinner: Spinner(p); break;
            // The trap is kept with its piece because the ids it names may belong to pieces not
            // built yet.
            case PieceKind::Trap: traps_.emplace_back(Trap(p, p.at, p.size), &p); break;
            case PieceKind::Door: Door(p); break;
            case PieceKind::Diamond: Diamond(s_, root_, p); break;
            case PieceKind::Finish: Finish(s_, root_, p); break;
        }
    }

    // Traps find their movers once every piece is built, so a trap may come first.
    void WireTraps() {
        // An id with no registered mover is skipped silently. Door traps are not in this list, as
        // Door wires its own.
        for (auto& [trap, piece] : traps_)
            for (const std::string& id : piece->movers)
                if (auto it = movers_.find(id); it != movers_.end()) trap->traps.push_back(it->second);
    }

    // Static, like Finish, so that PieceTemplate can build one without a Builder. The root stands
    // on the floor and the trigger box, 0.8 high around 0.55, reaches from 0.15 to 0.95 above it.
    static SceneObject* Diamond(eng::Scene& s, SceneObject* parent, const Piece& p) {
        SceneObject* o = s.CreateObject(p.name, parent);
        o->tag = kDiamondTag;
        o->transform.localPosition = p.at;
        auto* box = o->AddComponent<eng::BoxCollider>();
        box->size = Vec3(0.8f);
        box->center = Vec3(0, 0.55f, 0);
        box->isTrigger = true;
        // The rotator sits on this child, so the root and its trigger box keep still while the gem
        // turns.
        SceneObject* spin = s.CreateObject("Spin", o);
        spin->transform.localPosition = Vec3(0, 0.55f, 0);
        spin->AddComponent<rotator>();
        // The tilt belongs to the gem itself, because the rotator keeps rewriting the rotation of
        // its parent.
        Mesh(s, "Gem", spin, Vec3(0), Vec3(0.42f), eng::MeshKind::Cube, kGem)->transform.localRotation =
            eng::EulerDegrees(45, 0, 45);
        return o;
    }

    // Lies flat on the road: turned 90 degrees about x, its local y runs along the road and
    // its local -z points up, so the trigger reaches up from the floor.
    static SceneObject* Finish(eng::Scene& s, SceneObject* parent, const Piece& p) {
        SceneObject* o = s.CreateObject(p.name, parent);
        o->tag = kFinishTag;
        o->transform.localPosition = p.at;
        o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        auto* box = o->AddComponent<eng::BoxCollider>();
        box->size = Vec3(9, 1, kFinishReach);
        // With a reach of 2.4 the centre is at z -1.1 and the box runs from 0.1 to -2.3: a little
        // below the line's origin and 2.3 above it.
        box->center = Vec3(0, 0, 0.1f - kFinishReach / 2);
        box->isTrigger = true;
        constexpr int kColumns = 12;
        constexpr float kTile = 9.0f / kColumns;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < kColumns; ++col) {
                // Twelve tiles of 0.75 fill the 9 units across, with centres from -4.125 to 4.125.
                // Two rows of 0.5 make the band 1 deep, the same as the trigger's y size.
                const Vec3 at(-4.5f + kTile * (col + 0.5f), row == 0 ? -0.25f : 0.25f, 0.08f);
                Mesh(s, "Finish tile " + std::to_string(row * kColumns + col), o, at, Vec3(kTile, 0.5f, 0.02f),
                     eng::MeshKind::Cube, (row + col) % 2 ? kCheckLight : kCheckDark);
            }
        return o;
    }

private:
    SceneObject* Solid(const Piece& p, const char* tag, Color color, eng::MeshKind mesh) {
        SceneObject* o = Mesh(s_, p.name, root_, p.at, p.size, mesh, color);
        o->tag = tag;
        o->transform.localRotation = Turn(p.turn);
        // No size is set here, unlike in Trap and Counter, whose bare objects need one: this
        // object already got the piece's size through Mesh.
        o->AddComponent<eng::BoxCollider>();
        return o;
    }

    // Even indices are orange and odd ones yellow. The body is not kinematic, so balls can knock
    // it away, and the piece's move settings are not used.
    void Target(const Piece& p, int index) {
        SceneObject* o = Solid(p, kTargetTag, index % 2 ? kTargetYellow : kTargetOrange, eng::MeshKind::LowRoundedCube);
        auto* rb = o->AddComponent<eng::Rigidbody>();
        rb->mass = p.mass;
        rb->friction = 0.5f;
    }

    // A wall that moves: a kinematic body, so it shoves what stands in its way.
    void Moved(SceneObject* o, const Piece& p) {
        // Leaves before adding a body or registering the id, so a trap that names a piece without
        // a move finds nothing.
        if (p.move.mode == MoveMode::None) return;
        o->AddComponent<eng::Rigidbody>()->isKinematic = true;
        auto* m = o->AddComponent<PingPongMove>();
        // For SlideY these two hold heights, in spite of their names.
        m->minX = p.move.from;
        m->maxX = p.move.to;
        m->moving = p.move.moving;
        // Glide takes the default branch and leaves sliding, slidingY and wayPointer as they were;
        // the autoplayer tells the kinds of movement apart by these flags.
        switch (p.move.mode) {
            case MoveMode::Slide: m->sliding = true; break;
            case MoveMode::SlideY: m->sliding = m->slidingY = true; break;
            case MoveMode::Path:
                m->sliding = m->wayPointer = true;
                // Beside the mover, not under it: the path must stay put while it runs.
                for (std::size_t k = 0; k < p.move.path.size(); ++k) {
                    // Parented to the root because the path is given in the holder's frame; the
                    // mover keeps pointers to these transforms, so they must last as long as it
                    // does.
                    SceneObject* w = s_.CreateObject(p.name + " waypoint " + std::to_string(k), root_);
                    w->transform.localPosition = p.move.path[k];
                    m->wayPoints.push_back(&w->transform);
                }
                break;
            default: break;
        }
        // A repeated id replaces the earlier mover. A mover without an id cannot be reached by a
        // trap, so it depends on its own moving flag.
        if (!p.move.id.empty()) movers_[p.move.id] = m;
    }

    // The yaw set by Solid stays, since the rotator multiplies its turn on the right, about the
    // arm's own z axis. Move settings are ignored here as well.
    void Spinner(const Piece& p) {
        SceneObject* o = Solid(p, kBlackTag, kBlack, eng::MeshKind::Cube);
        o->AddComponent<eng::Rigidbody>()->isKinematic = true;
        o->AddComponent<rotator>();
    }

    void Ramp(const Piece& p) {
        SceneObject* o = Mesh(s_, p.name, root_, p.at, p.size, eng::MeshKind::Ramp, kRamp);
        o->transform.localRotation = Turn(p.turn);
        o->AddComponent<eng::RampCollider>();
    }

    // Shared by trap pieces and doors: the piece supplies just the name, while place, size and
    // parent come from the caller. The trap returned has no movers yet; the caller has to see that
    // it gets them.
    TrapTrigger* Trap(const Piece& p, Vec3 at, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject* o = s_.CreateObject(p.kind == PieceKind::Door ? p.name + " trap" : p.name, parent ? parent : root_);
        o->transform.localPosition = at;
        auto* box = o->AddComponent<eng::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return o->AddComponent<TrapTrigger>();
    }

    // A wall across the road with a gap, and a panel that shuts the gap and opens it again
    // while the launcher is in the trap before it.
    void Door(const Piece& p) {
        SceneObject* door = s_.CreateObject(p.name, root_);
        // The door's origin stays at x 0, so gap edges, road edges and the panel's travel can be
        // used directly as local x.
        door->transform.localPosition = Vec3(0, p.at.y, p.at.z);
        const float h = kDoorHeight;
        // A gap of 1.6 centred on 1 runs from 0.2 to 1.8, which leaves walls from -4.5 to 0.2 and
        // from 1.8 to 4.5.
        const float gapLo = p.at.x - p.gap / 2, gapHi = p.at.x + p.gap / 2;
        const auto wall = [&](const std::string& name, float from, float to) {
            // Drops slivers, and also the negative width that comes out when the gap reaches past
            // the road's edge.
            if (to - from < 0.05f) return;
            SceneObject* o = Mesh(s_, p.name + " " + name, door, Vec3((from + to) / 2, h / 2, 0),
                                  Vec3(to - from, h, kDoorWall), eng::MeshKind::Cube, kBlack);
            o->tag = kBlackTag;
            o->AddComponent<eng::BoxCollider>();
        };
        wall("wall left", -4.5f, gapLo);
        wall("wall right", gapHi, 4.5f);

        const float open = DoorOpenX(p.at.x, p.gap);
        // The panel's centre is 0.45 before the wall's and it is 0.3 thick, so 0.05 stays free
        // between its back and the wall's face and it can slide without touching.
        SceneObject* panel = Mesh(s_, p.name + " panel", door, Vec3(open, h / 2, -(kDoorWall / 2 + 0.2f)),
                                  Vec3(DoorPanelWidth(p.gap), h, 0.3f), eng::MeshKind::Cube, kDoorPanel);
        panel->tag = kBlackTag;
        panel->AddComponent<eng::BoxCollider>();
        panel->AddComponent<eng::Rigidbody>()->isKinematic = true;
        auto* m = panel->AddComponent<PingPongMove>();
        // It starts open at one end, so the first thing the trap does is shut it.
        m->minX = std::min(open, p.at.x);
        // The open place may lie on either side of the gap, so the ends are sorted: for a gap of
        // 1.6 at 1 they are -1.05 and 1.
        m->maxX = std::max(open, p.at.x);

        // The trap's range is in the holder's frame but its object hangs under the door, so the
        // door's z comes off: a trap from 12 to 18 for a door at 20 is centred on -5.
        const float zMid = (p.trapFrom + p.trapTo) / 2 - p.at.z;
        TrapTrigger* trap = Trap(p, Vec3(0, h / 2, zMid), Vec3(9, h, p.trapTo - p.trapFrom), door);
        // Wired at once, with no id needed, as the panel is already at hand.
        trap->traps.push_back(m);
    }

    void Counter(const Piece& p) {
        SceneObject* holder = s_.CreateObject(p.name, root_);
        holder->transform.localPosition = p.at;
        SceneObject* o = s_.CreateObject("CountTarget", holder);
        // Raised by half its height so that the box rests on the holder's floor point.
        o->transform.localPosition = Vec3(0, kCounterHeight / 2, 0);
        auto* box = o->AddComponent<eng::BoxCollider>();
        box->size = Vec3(kCounterWidth, kCounterHeight, kCounterDepth);
        box->isTrigger = true;
        // The visible body is a child with the size, so the counting object itself stays unscaled
        // and its collider size is in plain units.
        Mesh(s_, "Body", o, Vec3(0), box->size, eng::MeshKind::LowRoundedCube, kCounter);
        auto* tm = o->AddComponent<TargetManager>();
        tm->fillSprs = {kCountFill, kCountFrame5, kCountFill, kCountFrame15};

        // Looked up once, while building, so the canvas has to exist before a level with counters
        // is placed.
        SceneObject* canvas = s_.Find(kCourseCanvasName);
        if (!canvas) return;  // a scene without the canvas counts without showing it
        SceneUi ui(s_);
        SceneObject* bar = ui.Node(p.name + " bar", canvas, {0, 0}, {0, 0}, kBarSize);
        eng::Image* track = ui.Picture("Track", bar, {0.5f, 0.5f}, {0, 0}, kBarSize, kCountFill, kBarTrack);
        eng::Image* fill = ui.Picture("Fill", bar, {0.5f, 0.5f}, {0, 0}, kBarSize, kCountFill, kBarFill);
        fill->fillMethod = eng::FillMethod::Horizontal;
        fill->fillAmount = 0;
        eng::Image* frame = ui.Picture("Frame", bar, {0.5f, 0.5f}, {0, 0}, kBarSize, kCountFrame10, Color(1, 1, 1, 1));
        // The order is fill, track, frame, which differs from the order they are created in.
        tm->FillBars = {fill, track, frame};
        bar->AddComponent<WorldAnchor>();
        bar->transform.SetPosition(o->transform.position() + Vec3(0, kBarAbove, 0));
        // The bar hangs under the canvas, not under the level, so this follower is what carries
        // the target's movement over to it. It sits on the target, so hiding the bar does not
        // switch off the object that carries the follower.
        o->AddComponent<CountBarFollow>()->bar = bar;
    }

    eng::Scene& s_;
    SceneObject* root_;
    std::map<std::string, PingPongMove*> movers_;
    // Borrowed pointers into the entry's pieces: that vector must not change before WireTraps has
    // run.
    std::vector<std::pair<TrapTrigger*, const Piece*>> traps_;
};

// Bars are drawn as a long rounded pill; unit space spans the bar's height.
constexpr int kBarW = 256, kBarH = 48;
constexpr float kBarHalfX = 0.5f * kBarW / kBarH - 0.15f;

// The inset comes off both extents and the corner radius together, so an inner outline stays
// parallel to the outer one. Keep it below 0.85, where the radius would reach zero.
float Pill(Vec2 p, float inset) {
    return eng::pic::RoundBox(p, {0, 0}, {kBarHalfX - inset, 0.85f - inset}, 0.85f - inset);
}

void DrawFrame(eng::pic::Canvas& c, int marks) {
    using namespace eng::pic;
    // Distances are negative inside a shape, so the larger of the outer one and the negated inner
    // one leaves a ring 0.22 thick.
    c.Fill([](Vec2 p) { return std::max(Pill(p, 0), -Pill(p, 0.22f)); }, Grey(1));
    const float inner = 2 * (kBarHalfX - 0.22f);
    // Draws the dividers between equal cells and none at the ends: 5 marks give 4 lines, at fifths
    // of the inner width.
    for (int k = 1; k < marks; ++k) {
        const float x = -(kBarHalfX - 0.22f) + inner * k / marks;
        c.Fill([x](Vec2 p) { return Segment(p, {x, -0.55f}, {x, 0.55f}, 0.07f); }, Grey(1, 0.85f));
    }
}

}  // namespace

// For a gap of 1.6 at 1 the panel is 2 wide and shifts by 2.05 to -1.05. It then covers -2.05 to
// -0.05, which is 0.25 clear of the gap's edge at 0.2. A gap at exactly 0 opens to the right.
float DoorOpenX(float gapX, float gap) {
    // Over the wider wall, clear of the gap with a little to spare.
    const float shift = DoorPanelWidth(gap) + 0.05f;
    return gapX <= 0 ? gapX + shift : gapX - shift;
}

// Overlaps the gap by 0.2 on each side when shut. DoorOpenX builds on this width, so a change here
// moves the open place too.
float DoorPanelWidth(float gap) { return gap + 0.4f; }

// The entry must not be null, as its name is read at once. The lambda shares ownership, so the
// data outlives the loader and the piece pointers held by the Builder stay valid.
eng::ObjectTemplate EntryTemplate(std::shared_ptr<const CourseEntry> entry) {
    std::string name = entry->name;
    return {std::move(name), [entry](eng::Scene& s, SceneObject* parent) {
                SceneObject* root = s.CreateObject(entry->name, parent);
                // A fresh Builder for each placing keeps the mover ids of different copies apart.
                Builder b(s, root);
                for (std::size_t k = 0; k < entry->pieces.size(); ++k) b.Build(entry->pieces[k], static_cast<int>(k));
                b.WireTraps();
                return root;
            }};
}

// Any kind other than Finish is built as a diamond, so pass just these two kinds.
eng::ObjectTemplate PieceTemplate(std::shared_ptr<const Piece> piece) {
    std::string name = piece->name;
    return {std::move(name), [piece](eng::Scene& s, SceneObject* parent) -> SceneObject* {
                if (piece->kind == PieceKind::Finish) return Builder::Finish(s, parent, *piece);
                return Builder::Diamond(s, parent, *piece);
            }};
}

// The names are the keys that Counter hands to its images and its TargetManager. The number given
// to DrawFrame is the count of cells, matching the number in the picture's name.
void AddCountingBarPictures(eng::Content& content) {
    using namespace eng::pic;
    content.AddPicture(kCountFill, kBarW, kBarH, [](Canvas& c) { c.Fill([](Vec2 p) { return Pill(p, 0); }, Grey(1)); });
    content.AddPicture(kCountFrame5, kBarW, kBarH, [](Canvas& c) { DrawFrame(c, 5); });
    content.AddPicture(kCountFrame10, kBarW, kBarH, [](Canvas& c) { DrawFrame(c, 10); });
    content.AddPicture(kCountFrame15, kBarW, kBarH, [](Canvas& c) { DrawFrame(c, 15); });
}

}  // namespace ballcourse
