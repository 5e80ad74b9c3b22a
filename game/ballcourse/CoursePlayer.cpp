#include "game/ballcourse/CoursePlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenPoint.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallCourseScene.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/GameManager.h"
#include "game/ballcourse/LauncherRules.h"
#include "game/ballcourse/PingPongMove.h"

namespace ballcourse {

namespace {

using gesture::Type;

constexpr const char* kMode = "play";

// Lane costs: a crash in the lane outweighs everything else; the rest only orders safe lanes.
constexpr float kCrash = 100;
constexpr float kShot = 2;        // a target the balls will knock away first
constexpr float kSwept = 40;      // in a mover's sweep, though clear of it as it goes by
constexpr float kWait = 60;       // a mover in the way as it goes by: it moves on
constexpr float kWaitClear = 0.4f;  // the least gap to wait at in front of a mover
constexpr float kDiamond = 4;
constexpr float kPerUnitMoved = 0.3f;
constexpr float kPerUnitOffCentre = 0.05f;
constexpr float kFalloff = 6;     // gap at which a piece counts half
constexpr int kMostLanes = 512;
constexpr float kReplanAfter = 1.5f;  // past a row by this much, the launcher can take another lane

// Heights the launcher's body and its balls pass at.
constexpr float kBodyLow = 0.04f, kBodyHigh = 0.64f;
constexpr float kBallLow = 0.0f, kBallHigh = 0.85f;

// Where the finger goes down, as screen fractions, and how far it may slide before it lifts
// and takes a new grip.
constexpr float kGripY = 0.75f;
constexpr float kEdgeX = 0.02f, kLowestY = 0.1f;

// How far ahead in time a moving piece is followed.
constexpr float kLookAheadSeconds = 1.2f;

bool Overlaps(float lo, float hi, float minX, float maxX) { return maxX > lo && minX < hi; }

// A piece's collider as a box in world space: its centre and its reach along each axis.
struct WorldBox {
    eng::Vec3 at{0.0f};
    eng::Vec3 extent{0.0f};
};

// Across the road and along it, where a moving piece is while the launcher goes by.
struct Sweep {
    float lo = 0, hi = 0, nearZ = 0, farZ = 0;
};

// The collider's own box; a sphere or a cylinder by its bounding box.
void LocalBox(const eng::Collider* collider, eng::Vec3& centre, eng::Vec3& half) {
    if (const auto* box = dynamic_cast<const eng::BoxCollider*>(collider)) {
        centre = box->center;
        half = box->size * 0.5f;
    } else if (const auto* ball = dynamic_cast<const eng::SphereCollider*>(collider)) {
        centre = ball->center;
        half = eng::Vec3(ball->radius);
    } else if (const auto* can = dynamic_cast<const eng::CylinderCollider*>(collider)) {
        centre = can->center;
        half = {can->radius, can->height * 0.5f, can->radius};
    } else if (const auto* ramp = dynamic_cast<const eng::RampCollider*>(collider)) {
        centre = ramp->center;
        half = ramp->size * 0.5f;
    }
}

WorldBox BoxInWorld(const eng::Collider* collider, const eng::Transform& t, bool spins) {
    eng::Vec3 centre{0.0f}, half{0.5f};
    LocalBox(collider, centre, half);
    const eng::Mat4 m = t.WorldMatrix();
    WorldBox box;
    box.at = eng::Vec3(m * eng::Vec4(centre, 1));
    for (int axis = 0; axis < 3; ++axis)
        for (int j = 0; j < 3; ++j) box.extent[axis] += std::fabs(m[j][axis]) * half[j];
    if (spins) {
        // Whatever angle it stands at now comes round: across the road it takes the widest
        // chord of its circle that reaches the launcher's height.
        const eng::Vec3 scale = t.lossyScale();
        const float r = std::hypot(half.x * scale.x, half.y * scale.y);
        const float off = std::max({0.0f, box.at.y - kBodyHigh, kBodyLow - box.at.y});
        box.extent.x = off < r ? std::sqrt(r * r - off * off) : 0;
        box.extent.y = r;
    }
    return box;
}

// What the piece is to the launcher by its height, and where it stands now; false when it is
// in the way of neither the launcher nor its balls.
bool PlaceByHeight(AheadKind kind, bool spins, const WorldBox& box, float launcherZ, AheadPiece& out) {
    const float low = box.at.y - box.extent.y, high = box.at.y + box.extent.y;
    out.kind = kind;
    if (high < kBodyLow || low > kBodyHigh || (spins && box.extent.x == 0)) {
        // Over or under the launcher: in the balls' way at most.
        if (kind == AheadKind::Diamond || high < kBallLow || low > kBallHigh) return false;
        out.kind = AheadKind::Blue;
    }
    out.minX = box.at.x - box.extent.x;
    out.maxX = box.at.x + box.extent.x;
    out.nearZ = box.at.z - box.extent.z - launcherZ;
    out.farZ = box.at.z + box.extent.z - launcherZ;
    return true;
}

// Runs a glide's or a path's own spring ahead, turning where it turns, and takes where it is
// while the launcher's nose and tail are level with it; a path may carry it along the road too.
Sweep RunSpring(const PingPongMove& mover, const WorldBox& box, float base, float launcherZ, float dt,
                const LaneOptions& o) {
    const eng::Vec3& at = box.at;
    const eng::Vec3& extent = box.extent;
    const bool path = mover.wayPointer;
    Sweep s;
    s.lo = std::numeric_limits<float>::max();
    s.hi = -s.lo;
    s.nearZ = s.lo;
    s.farZ = -s.lo;
    eng::Vec3 x = path ? mover.transform().position() : mover.transform().localPosition;
    eng::Vec3 v = mover.velocity();
    float smoothing = mover.speed;
    bool towardMin = x.x >= mover.maxX - 0.1f ? true : x.x <= mover.minX + 0.1f ? false : v.x < 0;
    int next = mover.nextTarget();
    bool back = mover.slideSide();
    const int lastWay = static_cast<int>(mover.wayPoints.size()) - 1;
    const int frames = static_cast<int>(std::ceil(kLookAheadSeconds / dt));
    const float dz = at.z - (path ? x.z : at.z);  // from the mover's origin to the collider's centre
    float cx = at.x, cz = at.z;
    bool wasLevel = false;
    for (int f = 1; f <= frames; ++f) {
        if (path) {
            const eng::Vec3 goal = mover.wayPoints[static_cast<std::size_t>(next)]->position();
            if (glm::length(eng::Vec2(x.x, x.y) - eng::Vec2(goal.x, goal.y)) > 0.1f) {
                x = SmoothDamp(x, goal, v, smoothing, dt);
            } else {
                next += back ? -1 : 1;
                if (next > lastWay) next = lastWay, back = true, smoothing = 0.35f;
                else if (next < 0) next = 0, back = false, smoothing = 0.35f;
            }
        } else {
            const eng::Vec3 goal{towardMin ? mover.minX : mover.maxX, x.y, x.z};
            x = SmoothDamp(x, goal, v, smoothing, dt);
            if (x.x >= mover.maxX - 0.1f && !towardMin) towardMin = true;
            else if (x.x <= mover.minX + 0.1f && towardMin) towardMin = false;
        }
        cx = path ? x.x : base + x.x;
        cz = path ? x.z + dz : at.z;
        const float ran = o.forwardSpeed * dt * static_cast<float>(f);
        const float n = cz - extent.z - launcherZ - ran, fz = cz + extent.z - launcherZ - ran;
        // Contacts come a frame late: one more frame of it counts once it is level.
        const bool level = n < o.halfDepth + o.margin && fz > -o.halfDepth - o.margin;
        if (level || wasLevel) {
            s.lo = std::min(s.lo, cx - extent.x);
            s.hi = std::max(s.hi, cx + extent.x);
            s.nearZ = std::min(s.nearZ, n + ran);
            s.farZ = std::max(s.farZ, fz + ran);
        }
        if (!level && wasLevel) break;  // gone by
        wasLevel = level;
    }
    if (s.lo > s.hi) {
        // Not reached within the look ahead: where it will be by then.
        s.lo = cx - extent.x;
        s.hi = cx + extent.x;
        s.nearZ = cz - extent.z - launcherZ;
        s.farZ = cz + extent.z - launcherZ;
    }
    return s;
}

// A glide or a path: where its spring carries it, and all the road it may reach.
void FollowSpring(const PingPongMove& mover, const WorldBox& box, float launcherZ, float dt, const LaneOptions& o,
                  AheadPiece& out) {
    const bool path = mover.wayPointer;
    const float base = box.at.x - mover.transform().localPosition.x;
    if (mover.moving && (!path || !mover.wayPoints.empty())) {
        const Sweep s = RunSpring(mover, box, base, launcherZ, dt, o);
        out.minX = s.lo;
        out.maxX = s.hi;
        out.nearZ = s.nearZ;
        out.farZ = s.farZ;
    }
    if (path) {
        float a = box.at.x, b = box.at.x;
        for (const eng::Transform* w : mover.wayPoints) {
            a = std::min(a, w->position().x);
            b = std::max(b, w->position().x);
        }
        out.reachMin = a - box.extent.x - 0.1f;
        out.reachMax = b + box.extent.x + 0.1f;
    } else {
        out.reachMin = base + std::min(mover.minX, mover.maxX) - box.extent.x;
        out.reachMax = base + std::max(mover.minX, mover.maxX) + box.extent.x;
    }
}

// A slide: a steady step, folded back at its ends.
void FoldSlide(const PingPongMove& mover, const WorldBox& box, float speed, float arrive, float leave,
               AheadPiece& out) {
    const float base = box.at.x - mover.transform().localPosition.x;
    const float a = base + std::min(mover.minX, mover.maxX), b = base + std::max(mover.minX, mover.maxX);
    float lo = out.minX, hi = out.maxX;
    for (const float when : {arrive, (arrive + leave) / 2, leave}) {
        float x = box.at.x + speed * when;
        if (b > a) {
            const float span = b - a;
            float u = std::fmod(x - a, 2 * span);
            if (u < 0) u += 2 * span;
            x = a + (u <= span ? u : 2 * span - u);
        }
        lo = std::min(lo, x - box.extent.x);
        hi = std::max(hi, x + box.extent.x);
    }
    out.minX = lo;
    out.maxX = hi;
    out.reachMin = a - box.extent.x;
    out.reachMax = b + box.extent.x;
}

// No mover of its own, yet moving all the same: it keeps its present speed.
void Drift(const WorldBox& box, float speed, float arrive, float leave, AheadPiece& out) {
    float lo = out.minX, hi = out.maxX;
    for (const float when : {arrive, leave}) {
        lo = std::min(lo, box.at.x + speed * when - box.extent.x);
        hi = std::max(hi, box.at.x + speed * when + box.extent.x);
    }
    out.minX = lo;
    out.maxX = hi;
}

// Whether the balls from lane x knock this target away before the launcher gets there.
bool Shootable(const AheadPiece& t, float x, float gap, const std::vector<AheadPiece>& ahead, const LaneOptions& o) {
    if (gap <= o.shotDistance || x < t.minX || x > t.maxX) return false;
    for (const AheadPiece& p : ahead)
        if ((p.kind == AheadKind::Black || p.kind == AheadKind::Blue) && p.nearZ < t.nearZ && p.farZ > 0 &&
            Overlaps(x - o.ballRadius, x + o.ballRadius, p.minX, p.maxX))
            return false;
    return true;
}

// The lane at x, reached from `from`, as the pieces starting from nearZ `fromZ` up to `toZ`
// find it; `own` adds what the lane costs by itself (the move, the side it is on).
Lane Evaluate(float x, float from, const std::vector<AheadPiece>& ahead, const LaneOptions& o, float fromZ,
              float toZ, bool own) {
    // Forward run per unit dragged across.
    const float runPerUnit = o.forwardSpeed / o.steerSpeed;
    const float moveLo = std::min(x, from), moveHi = std::max(x, from);
    Lane lane{x, false, 0};
    if (own) lane.cost = kPerUnitMoved * (moveHi - moveLo) + kPerUnitOffCentre * std::fabs(x) + o.lean * x;
    for (const AheadPiece& p : ahead) {
        const float gap = p.nearZ - o.halfDepth;
        if (p.farZ < -o.halfDepth || gap > o.horizon || p.nearZ < fromZ || p.nearZ >= toZ) continue;
        const float weight = 1 / (1 + std::max(gap, 0.0f) / kFalloff);
        // The margin is for what is still ahead; beside a piece, a hair's breadth is clear.
        const float half = o.halfWidth + o.margin * std::clamp(gap / 2, 0.25f, 1.0f);
        const float lo = x - half, hi = x + half;
        if (p.kind == AheadKind::Diamond) {
            if (Overlaps(x - o.halfWidth, x + o.halfWidth, p.minX, p.maxX)) lane.cost -= kDiamond * weight;
            continue;
        }
        if (p.kind == AheadKind::Blue) continue;
        if (Overlaps(lo, hi, p.minX, p.maxX)) {
            if (p.kind == AheadKind::Target && Shootable(p, x, gap, ahead, o)) {
                lane.cost += kShot * weight;
                lane.hold = lane.hold || gap < o.holdDistance;
            } else if (p.reachMax > p.reachMin) {
                // A mover in the way moves on: wait for it rather than run in, but never once
                // level with it, where it would come round into the launcher's side.
                lane.cost += kWait * weight;
                lane.hold = lane.hold || (gap > kWaitClear && gap < o.holdDistance);
            } else {
                lane.cost += kCrash * weight;
            }
            continue;
        }
        if (p.reachMax > p.reachMin && Overlaps(lo, hi, p.reachMin, p.reachMax)) lane.cost += kSwept * weight;
        // On the way over: the stretch of the drag during which the launcher's lane crosses the
        // piece, and how far it has run on by then. Nothing is shot at on the way.
        const float enterAt = std::max(moveLo, p.minX - half), leaveAt = std::min(moveHi, p.maxX + half);
        if (enterAt >= leaveAt) continue;
        const float first = std::fabs((x > from ? enterAt : leaveAt) - from) * runPerUnit;
        const float last = std::fabs((x > from ? leaveAt : enterAt) - from) * runPerUnit;
        if (first < p.farZ + o.halfDepth && last > gap) lane.cost += kCrash * weight;
    }
    return lane;
}

}  // namespace

Lane ChooseLane(float launcherX, const std::vector<AheadPiece>& ahead, const LaneOptions& o) {
    const float from = std::clamp(launcherX, -o.sideLimit, o.sideLimit);
    // Once past the first row that could end the run the launcher may change lanes again:
    // what lies beyond that row is weighed from the best lane it can move on to.
    float split = std::numeric_limits<float>::max();
    for (const AheadPiece& p : ahead)
        if (p.kind != AheadKind::Blue && p.kind != AheadKind::Diamond && p.farZ >= -o.halfDepth)
            split = std::min(split, p.farZ + o.halfDepth + kReplanAfter);
    constexpr float kAll = std::numeric_limits<float>::max();
    const int lanes = std::min(static_cast<int>(std::floor(2 * o.sideLimit / o.step + 1e-4f)) + 1, kMostLanes);
    std::array<float, kMostLanes> beyond;
    auto laneX = [&](int i) { return std::min(-o.sideLimit + static_cast<float>(i) * o.step, o.sideLimit); };
    auto at = [&](int i) -> float& { return beyond[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < lanes; ++i) at(i) = Evaluate(laneX(i), laneX(i), ahead, o, split, kAll, false).cost;
    // The best lane beyond, counting the move over to it.
    const float perStep = kPerUnitMoved * o.step;
    for (int i = 1; i < lanes; ++i) at(i) = std::min(at(i), at(i - 1) + perStep);
    for (int i = lanes - 2; i >= 0; --i) at(i) = std::min(at(i), at(i + 1) + perStep);

    auto total = [&](float x) {
        Lane lane = Evaluate(x, from, ahead, o, -kAll, split, true);
        const int i = std::clamp(static_cast<int>(std::lround((x + o.sideLimit) / o.step)), 0, lanes - 1);
        lane.cost += at(i) + kPerUnitMoved * std::fabs(x - laneX(i));
        return lane;
    };
    Lane best = total(from);
    for (int i = 0; i < lanes; ++i) {
        const float x = laneX(i);
        const Lane lane = total(x);
        const bool nearer = std::fabs(x - from) < std::fabs(best.x - from);
        if (lane.cost < best.cost - 1e-4f || (lane.cost < best.cost + 1e-4f && nearer)) best = lane;
    }
    return best;
}

std::string FormatGameLine(const GameRecord& g) {
    char line[160];
    std::snprintf(line, sizeof line, "game=%d level=%d result=%s diamonds=%d frames=%ld", g.number, g.level,
                  g.result.c_str(), g.diamonds, g.frames);
    return line;
}

CoursePlayer::CoursePlayer(eng::Engine& engine, CoursePlayerOptions options)
    : eng::Player(engine),
      engine_(engine),
      options_(options),
      // Its finger moves every frame: an attempt that goes nowhere is told by the level's
      // clock (framesHere_), never by the driver's stall count.
      driver_(engine, *this, options.levelFrames, /*warnUnheard=*/false),
      rng_(options.seed ^ 0xC0475EBA11ull) {}

void CoursePlayer::OnSceneLoaded(eng::Scene&) {
    // The old course is gone, and the finger with it: a new attempt starts from nothing.
    phase_ = Phase::Binding;
    gm_ = nullptr;
    launcher_ = nullptr;
    launcherObj_ = nullptr;
    pieces_.clear();
    piecesVersion_ = 0;
    driver_.Cancel();
    expectX_ = false;
    framesHere_ = 0;
    tappedFrames_ = 0;
}

void CoursePlayer::Fault(const std::string& what) { driver_.Fault(what); }

void CoursePlayer::Lift() {
    driver_.Lift();
    expectX_ = false;
}

bool CoursePlayer::PanelShown(const eng::SceneObject* panel) const {
    if (!panel || !panel->activeInHierarchy()) return false;
    const auto* fade = panel->GetComponent<eng::FadePanel>();
    return !fade || fade->alpha >= 1;
}

bool CoursePlayer::Bind() {
    eng::Scene* scene = engine_.activeScene();
    if (!scene) return false;
    if (!gm_) {
        eng::SceneObject* g = scene->FindAny("GameManager");
        launcherObj_ = scene->FindAny("Launcher");
        gm_ = g ? g->GetComponent<GameManager>() : nullptr;
        launcher_ = launcherObj_ ? launcherObj_->GetComponent<BallLauncher>() : nullptr;
        if (!gm_ || !launcher_ || !launcher_->PTp) {
            gm_ = nullptr;
            return false;
        }
    }
    // The level manager builds the course in its first frame and hands the finish over.
    if (!gm_->LvlEnd) return false;

    current_ = GameRecord{};
    counted_ = false;
    current_.number = gamesPlayed_ + 1;
    current_.level = gm_->currLevel;
    startDiamonds_ = gm_->diaCount;
    options_.lanes.lean = (rng_.Value() * 2 - 1) * options_.leaning;
    if (!tapped_.empty()) {
        if (expectLevel_ >= 0 && gm_->currLevel != expectLevel_)
            Fault(tapped_ + " brought level " + std::to_string(gm_->currLevel) + ", not " +
                  std::to_string(expectLevel_));
        if (expectDiamonds_ >= 0 && gm_->diaCount != expectDiamonds_)
            Fault(tapped_ + " left " + std::to_string(gm_->diaCount) + " diamonds, not " +
                  std::to_string(expectDiamonds_));
        tapped_.clear();
    }
    ScanPieces();
    return true;
}

void CoursePlayer::ScanPieces() {
    eng::Scene& scene = *engine_.activeScene();
    pieces_.clear();
    for (const auto& owned : scene.objects()) {
        eng::SceneObject* o = owned.get();
        if (o->destroyed()) continue;
        Piece p;
        if (o->tag == kTargetTag) p.kind = AheadKind::Target;
        else if (o->tag == kBlackTag) p.kind = AheadKind::Black;
        else if (o->tag == kBlueTag) p.kind = AheadKind::Blue;
        else if (o->tag == kDiamondTag) p.kind = AheadKind::Diamond;
        else continue;
        p.obj = o;
        p.collider = o->GetComponent<eng::Collider>();
        for (const eng::SceneObject* up = o; up && !p.spins; up = up->parent()) p.spins = up->GetComponent<rotator>();
        if (const auto* mover = o->GetComponent<PingPongMove>(); mover && !mover->slidingY) p.mover = mover;
        pieces_.push_back(p);
    }
    piecesVersion_ = scene.structureVersion();
}

bool CoursePlayer::Measure(Piece& piece, AheadPiece& out, float launcherZ) const {
    const WorldBox box = BoxInWorld(piece.collider, piece.obj->transform, piece.spins);
    if (!PlaceByHeight(piece.kind, piece.spins, box, launcherZ, out)) return false;

    // A piece that moves across is taken where it will be while the launcher goes by, and
    // all it may sweep is its reach.
    const float dt = static_cast<float>(engine_.config().frameSeconds);
    const float speed = piece.seen ? (box.at.x - piece.lastX) / dt : 0;
    piece.lastX = box.at.x;
    piece.seen = true;
    const PingPongMove* mover = piece.mover;
    if (!mover && std::fabs(speed) < 0.05f) return true;
    const LaneOptions& o = options_.lanes;
    if (mover && (!mover->sliding || mover->wayPointer)) {
        FollowSpring(*mover, box, launcherZ, dt, o, out);
        return true;
    }
    const float arrive = std::clamp((out.nearZ - o.halfDepth) / o.forwardSpeed, 0.0f, kLookAheadSeconds);
    const float leave = std::clamp((out.farZ + o.halfDepth) / o.forwardSpeed, 0.0f, kLookAheadSeconds);
    if (mover) FoldSlide(*mover, box, speed, arrive, leave, out);
    else Drift(box, speed, arrive, leave, out);
    return true;
}

void CoursePlayer::GatherAhead(float launcherZ) {
    eng::Scene& scene = *engine_.activeScene();
    // Objects come and go (thrown cylinders, a growing ball pool, removed pieces): read the
    // pieces again whenever the scene's make-up changed, so none is held past its removal.
    if (scene.structureVersion() != piecesVersion_) ScanPieces();
    ahead_.clear();
    const LaneOptions& o = options_.lanes;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        if (!piece.obj->activeInHierarchy() || piece.obj->destroyed()) {
            pieces_[kept++] = piece;
            continue;
        }
        AheadPiece a;
        const bool counts = Measure(piece, a, launcherZ);
        // Passed for good: the course only ever runs forward.
        if (a.farZ < -o.halfDepth - 2) continue;
        pieces_[kept++] = piece;
        if (counts && a.nearZ - o.halfDepth <= o.horizon) ahead_.push_back(a);
    }
    pieces_.resize(kept);
}

void CoursePlayer::CheckLauncher() {
    const float x = launcher_->PTp->localPosition.x;
    if (expectX_ && std::fabs(x - expectedX_) > 0.01f) {
        char what[160];
        std::snprintf(what, sizeof what, "the launcher stands at x=%.3f after a drag that puts it at x=%.3f", x,
                      expectedX_);
        Fault(what);
    }
    expectX_ = false;
    // While it is followed the launcher is on the screen where the camera draws it.
    if (framesHere_ % 15 == 0 && launcher_->cam && launcher_->cam->moveCam) {
        const eng::Input& in = engine_.input();
        const std::optional<eng::Vec2> p = eng::ScreenPointOf(*launcherObj_);
        if (!p || p->x < 0 || p->x > static_cast<float>(in.screenWidth) || p->y < 0 ||
            p->y > static_cast<float>(in.screenHeight))
            Fault("the launcher is off the screen while the camera follows it");
    }
}

void CoursePlayer::Steer() {
    const eng::Input& in = engine_.input();
    const float w = static_cast<float>(in.screenWidth), h = static_cast<float>(in.screenHeight);
    const LaneOptions& o = options_.lanes;
    const float x = launcher_->PTp->localPosition.x;
    GatherAhead(launcher_->PTp->position().z);
    const Lane lane = ChooseLane(x, ahead_, o);
    if (!driver_.fingerDown()) {
        // Any grip steers the same; this one leaves the most room both ways.
        driver_.Send(Type::PointerDown, {w * (0.5f + x / kSteerX), h * kGripY});
        return;
    }
    const eng::Vec2 finger = driver_.finger();
    const float dt = static_cast<float>(engine_.config().frameSeconds);
    const float most = o.steerSpeed * dt;
    const float dx = std::clamp(lane.x - x, -most, most);
    eng::Vec2 next = finger + eng::Vec2(dx / kSteerX * w, lane.hold ? -o.forwardSpeed * dt / kSteerZ * h : 0);
    // The game takes a finger at the very middle of the screen for no finger at all, and would
    // skip that frame's drag: keep a pixel off it.
    if (std::fabs(next.x - w / 2) < 1 && std::fabs(next.y - h / 2) < 1) next.y -= 1;
    if (next.x < kEdgeX * w || next.x > (1 - kEdgeX) * w || next.y < kLowestY * h) {
        Lift();
        return;
    }
    driver_.Send(Type::PointerMove, next);
    expectX_ = launcher_->canMove;
    expectedX_ = std::clamp(x + (next.x / w - finger.x / w) * kSteerX, -kSideLimit, kSideLimit);
}

void CoursePlayer::EndAttempt(const char* result) {
    counted_ = true;
    current_.result = result;
    current_.frames = framesHere_;
    current_.diamonds = gm_ ? gm_->diaCount - startDiamonds_ : 0;
    ++gamesPlayed_;
    if (onGame) onGame(current_);
    if (onGameEnd) onGameEnd(FormatGameLine(current_));
}

void CoursePlayer::TapEndControl() {
    const bool finished = std::string_view(result_) == "finish";
    std::string control = "ReloadNext";
    expectLevel_ = gm_->currLevel;
    expectDiamonds_ = gm_->diaCount;
    if (!finished) {
        if (crashLevel_ != current_.level) {
            crashLevel_ = current_.level;
            crashesHere_ = 0;
        }
        ++crashesHere_;
        control = "Reload";
        if (crashesHere_ >= options_.skipAfterCrashes && gm_->diaCount >= kSkipCost) {
            control = "SkipLvl";
            expectLevel_ = gm_->currLevel + 1;
            expectDiamonds_ = gm_->diaCount - kSkipCost;
        }
    }
    eng::SceneObject* o = engine_.activeScene()->Find(control);
    const std::optional<eng::Vec2> at = o ? eng::ScreenPointOf(*o) : std::nullopt;
    if (!at) {
        Fault("no control " + control + " to tap on the " + (finished ? "finish" : "game-over") + " panel");
        driver_.Rest(30);
        return;
    }
    driver_.Plan();
    driver_.Add(0, Type::PointerDown, *at);
    driver_.Add(0, Type::PointerUp, *at);
    driver_.Start();
    tapped_ = control;
    tappedFrames_ = 0;
    phase_ = Phase::Tapped;
}

void CoursePlayer::BeforeFrame() {
    ++framesHere_;
    switch (phase_) {
        case Phase::Binding:
            if (!Bind()) {
                if (framesHere_ % options_.levelFrames == 0)
                    Fault("no course to play in scene " + engine_.activeSceneName());
                return;
            }
            phase_ = Phase::Playing;
            [[fallthrough]];
        case Phase::Playing: {
            const bool crashed = !launcherObj_->activeInHierarchy() || PanelShown(gm_->GOPanel);
            const bool finished = gm_->currLevel != current_.level;
            if (crashed || finished) {
                result_ = finished ? "finish" : "crash";
                Lift();
                phase_ = Phase::Ending;
                driver_.Rest(options_.thinkFrames);
                return;
            }
            if (framesHere_ > options_.levelFrames) {
                Fault("level " + std::to_string(current_.level) + " neither finished nor crashed in " +
                      std::to_string(options_.levelFrames) + " frames");
                Lift();
                EndAttempt("stuck");
                phase_ = Phase::Stuck;
                return;
            }
            CheckLauncher();
            Steer();
            return;
        }
        case Phase::Ending: {
            const bool finished = std::string_view(result_) == "finish";
            if (!PanelShown(finished ? gm_->FinishPanel : gm_->GOPanel)) {
                if (framesHere_ > options_.levelFrames) {
                    Fault(std::string("the ") + (finished ? "finish" : "game-over") + " panel of level " +
                          std::to_string(current_.level) + " never came up");
                    EndAttempt("stuck");
                    phase_ = Phase::Stuck;
                }
                return;
            }
            if (driver_.Resting()) return;
            if (!counted_) EndAttempt(result_);
            TapEndControl();
            return;
        }
        case Phase::Tapped:
            // A control that works reloads the scene, which starts the next attempt.
            if (++tappedFrames_ > options_.reloadFrames) {
                Fault(tapped_ + " on level " + std::to_string(current_.level) + " did not lead to a new scene");
                tapped_.clear();
                phase_ = Phase::Ending;
                driver_.Rest(30);
            }
            return;
        case Phase::Stuck: return;
    }
}

void RegisterCoursePlayer(eng::Engine& engine) {
    auto entry = std::make_shared<eng::PlayerEntry>();
    entry->modes = {kMode};
    entry->make = [](eng::Engine& e, const eng::PlayerOptions& po) -> std::unique_ptr<eng::Player> {
        if (!po.mode.empty() && po.mode != kMode)
            throw std::invalid_argument("the ball course's autoplayer has no mode '" + po.mode + "'");
        CoursePlayerOptions o;
        o.seed = po.seed;
        o.thinkFrames = po.thinkFrames;
        return std::make_unique<CoursePlayer>(e, o);
    };
    engine.RegisterPlayer(kBallCourseSceneName, entry);
}

}  // namespace ballcourse
