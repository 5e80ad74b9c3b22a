/*
 * Carries one pooled ball through a flight. Switching the ball on resets it and schedules Destr;
 * the first collision may bring Destr forward and show a burst through the launcher. Switching it
 * off cancels the calls still pending, a removal asked for by Counted included.
 */
#include "game/ballcourse/BallScript.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/CourseLinks.h"

namespace ballcourse {

namespace {
constexpr double kFlight = 1.8;
constexpr double kAfterHit = 0.22;
}  // namespace

void BallScript::OnEnable() {
    // A flight starts clean: the tag a counting target gave it, the speed it fell with and
    // the calls of its previous flight are gone.
    gameObject().tag = kBallTag;
    rb = gameObject().GetComponent<eng::Rigidbody>();
    if (rb) {
        rb->ZeroVelocity();
        rb->SetAngularVelocity(eng::Vec3(0.0f));
    }
    collided = false;
    CancelInvoke();
    Invoke("Destr", kFlight, [this] { Destr(); });
}

void BallScript::OnDisable() { CancelInvoke(); }

void BallScript::Destr() {
    if (rb) rb->SetVelocity(eng::Vec3(0.0f));
    gameObject().SetActive(false);
}

void BallScript::Counted(double removeAfter) {
    gameObject().tag = kCountedTag;
    // If Destr comes first, OnDisable cancels this call and the ball stays in the pool.
    Invoke("Remove", removeAfter, [this] { gameObject().Destroy(); });
}

void BallScript::Burst() {
    if (!bl) return;
    if (eng::SceneObject* burst = bl->GetPooledParticle()) {
        burst->transform.SetPosition(transform().position());
        burst->SetActive(true);
    }
}

void BallScript::OnCollisionEnter(eng::SceneObject& other) {
    // The first contact uses up the hit: a ball that touches something untagged first shows no
    // burst on a later target.
    if (collided) return;
    collided = true;
    if (other.tag == kTargetTag) {
        // The hit replaces the 1.8 s retirement with one 0.22 s from now.
        CancelInvoke("Destr");
        if (rb) rb->AddExplosionForce(power, transform().position(), radius, 3, eng::ForceMode::Force);
        Burst();
        Invoke("Destr", kAfterHit, [this] { Destr(); });
    } else if (other.tag == kBlueTag || other.tag == kBlackTag) {
        CancelInvoke("Destr");
        Burst();
        Invoke("Destr", kAfterHit, [this] { Destr(); });
    }
}

}  // namespace ballcourse
