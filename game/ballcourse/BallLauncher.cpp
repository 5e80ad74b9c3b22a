/*
 * Drives the player's launcher frame by frame. Start readies two object pools, balls and bursts,
 * before play uses them. A run begins with the first touch seen in Update, with a call of
 * Starting, or with CountIn, whose routine calls Starting at its end. From then on canMove gates
 * the forward run and the steering, and canFire gates the shots, which take their balls from the
 * pool. Trigger contacts collect diamonds, finish the level or lead to Crash, which clears both
 * flags and switches the launcher off.
 */
#include "game/ballcourse/BallLauncher.h"

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallScript.h"
#include "game/ballcourse/LauncherRules.h"

namespace ballcourse {

void BallLauncher::Start() {
    ScreenX = static_cast<float>(engine().input().screenWidth);
    ScreenY = static_cast<float>(engine().input().screenHeight);
    balls_.willGrow = willGrow;
    bursts_.willGrow = willGrow;
    // Set before Fill, so that the balls made ahead get their way back to this launcher;
    // BallScript shows no burst while bl is null.
    balls_.onCreate = [this](eng::SceneObject& ball) {
        if (auto* script = ball.GetComponent<BallScript>()) script->bl = this;
    };
    balls_.Bind(scene(), Ball);
    bursts_.Bind(scene(), BallPart);
    balls_.Fill(pooledAmount);
    bursts_.Fill(pooledAmount);
    part = gameObject().GetComponent<LoopingEmitter>();
}

eng::Rigidbody* BallLauncher::GetPooledObject() {
    eng::SceneObject* ball = balls_.Get();
    return ball ? ball->GetComponent<eng::Rigidbody>() : nullptr;
}

eng::SceneObject* BallLauncher::GetPooledParticle() { return bursts_.Get(); }

void BallLauncher::Starting() {
    started = canFire = canMove = true;
    if (cam) cam->moveCam = true;
    if (TutoPanel) TutoPanel->SetActive(false);
    // A retry can start the level before this launcher has started and found its emitter.
    if (part) part->Play();
}

void BallLauncher::CountIn() {
    // Started, so a touch meanwhile does not start the run early.
    started = true;
    // With canMove off, Update returns before it runs the launcher forward or steers it, even
    // while a finger is down.
    canFire = canMove = false;
    countingIn_ = true;
    if (TutoPanel) TutoPanel->SetActive(true);
    StartRoutine("CountDown", CountDown());
}

eng::Routine BallLauncher::CountDown() {
    for (int n = kCountInSteps; n > 0; --n) {
        if (CountTxt) {
            CountTxt->text = std::to_string(n);
            CountTxt->gameObject().SetActive(true);
        }
        // Three steps share 1.5 s, so 3, 2 and 1 show for 0.5 s each.
        co_await eng::Wait(kCountInSeconds / kCountInSteps);
    }
    if (CountTxt) CountTxt->gameObject().SetActive(false);
    countingIn_ = false;
    Starting();
}

void BallLauncher::GameOvr() { canFire = canMove = false; }

void BallLauncher::DiaCollected() {
    if (gm) gm->DiaCollect();
}

void BallLauncher::Update() {
    const eng::Input& in = engine().input();
    // A finger that went down on a panel control is not playing the course.
    const bool touching = in.PointerHeld() && !in.PointerBeganOnControl();
    if (!started && touching) {
        started = canFire = canMove = true;
        if (cam) cam->moveCam = true;
        if (gm) gm->StartGame();
        if (TutoPanel) TutoPanel->SetActive(false);
    }
    if (!canMove) return;
    PTp->Translate(PTp->forward() * (speed * DeltaTime()));
    if (!touching) {
        // Cleared while no finger is down, so the next touch does not hand SteerFrom the last
        // point of the old one.
        lastMousePos = {0, 0};
        return;
    }
    Steer();
    if (canFire && ReadyToFire(TimeNow(), nextFireTime)) Fire();
}

void BallLauncher::Steer() {
    const eng::Vec2 at = engine().input().PointerPosition();
    mouseRatioX = at.x / ScreenX;
    mouseRatioY = at.y / ScreenY;
    const auto step = SteerFrom(lastMousePos, TouchPoint(at, ScreenX, ScreenY));
    lastMousePos = step.lastMousePos;
    // Without a camera, the launcher's own z less kCameraGap stands in for the camera's.
    const float cameraZ = cam && cam->camTp ? cam->camTp->position().z : PTp->localPosition.z - kCameraGap;
    PTp->localPosition = ClampLauncher(PTp->localPosition + step.move, cameraZ);
}

void BallLauncher::Fire() {
    eng::Rigidbody* ball = GetPooledObject();
    // With no ball to be had nextFireTime stays as it was, so the next frame with a touch tries
    // again.
    if (!ball) return;
    ball->transform().SetPosition(LaunchPos->position());
    // Switched on before the push, because BallScript::OnEnable zeroes the velocity.
    ball->gameObject().SetActive(true);
    ball->AddForce(LaunchPos->forward() * launchForce, eng::ForceMode::Force);
    BallThrow = ball;
    nextFireTime = TimeNow() + FireRate;
}

void BallLauncher::OnTriggerEnter(eng::SceneObject& other) {
    if (other.tag == kFinishTag) {
        // canMove is left alone, so the launcher runs on past the finish at the new speed without
        // firing.
        canFire = false;
        if (auto* own = gameObject().GetComponent<eng::Collider>()) own->enabled = false;
        speed = 15;
        if (gm) gm->GameFinishCheck();
        if (part) part->SetLifetime(1);
    } else if (other.tag == kDiamondTag) {
        if (gm) gm->DiaCollect();
        other.SetActive(false);
        if (eng::SceneObject* burst = GetPooledParticle()) {
            burst->transform.SetPosition(other.transform.position());
            burst->SetActive(true);
        }
    } else if (other.tag == kTargetTag || (other.tag == kBlackTag && canMove)) {
        // A target ends the run even with canMove off; a black wall needs canMove, so one touched
        // during the count-in is ignored.
        Crash();
    }
}

void BallLauncher::Crash() {
    canFire = canMove = false;
    if (cam) cam->moveCam = false;
    if (gm) gm->GameOverCheck();
    if (PlayerPart) PlayerPart->transform.SetPosition(PTp->position());
    if (cam) cam->DoShake();
    if (PlayerPart) PlayerPart->SetActive(true);
    gameObject().SetActive(false);
    if (part) part->Stop();
}

}  // namespace ballcourse
