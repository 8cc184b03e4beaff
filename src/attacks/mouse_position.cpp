/*
 * Turns pointer input into attacks. Selection operations hand over to attack_selection, which sets
 * the armed flags; a tap then casts a ray from the main camera, and the hit's tag together with
 * the armed flag picks a launch recipe that copies a template into the world. Held attacks work
 * differently: the per-frame step keeps an aim point fresh, and repeating calls between
 * PointerDownCalled and PointerUpCalled fire at it. The planted bomb spans several calls, with
 * canPlaceBomb and bombAttack2Temp linking plantBomb to the later ExplodeBombAttack2 and its
 * delayed removal.
 */
#include "attacks/mouse_position.h"

#include "attacks/attack_selection.h"
#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"
#include "host/input/input.h"
#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/physics/colliders.h"
#include "host/physics/physics_world.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"
#include "projectiles/arrow_launcher.h"
#include "projectiles/obj_lerp.h"

#include <string_view>

HOST_COMPONENT(MousePosition)

using attack_selection::Selection;

namespace {

constexpr std::string_view kOpenSurface = "blank";
constexpr float kRaiseAbove = 5.5f; // a lobbed charge aimed higher than this starts higher
constexpr float kRaiseBy = 1.4f;
constexpr float kDropHeight = 56.1f; // where the drop from above is released
constexpr double kImpactEffectDelay = 0.03;
constexpr double kUfoAfterDrop = 1;
constexpr double kBombRemoval = 0.3;
constexpr host::Vector3 kAttack11OpenOffset{10, 0, 0};
constexpr host::Vector3 kAttack13Offset{2, 0, 2};
// The held streams: first shot after one interval, then one every interval.
constexpr double kAttack7Interval = 0.1;
constexpr double kAttack9Interval = 0.12;

// Exact, case-sensitive matches. A tag that is neither one of these nor kOpenSurface makes tap
// launch nothing.
bool isStructure(std::string_view tag) {
    return tag == "Hit" || tag == "break" || tag == "break2";
}

// A null cue means a silent launch, which the attack 11 rows rely on.
void playCue(const host::WorldApi& world, void (SoundManager::*cue)()) {
    if (cue) SoundManager::request(world, cue);
}

/// Activates the root of a copy (a projectile's component may sit on a child).
void activateCopy(host::SceneObject& part) {
    // An object below an inactive parent stays inactive in the hierarchy, so activating the part
    // alone would not be enough. The climb stops at the object without a parent, which is the part
    // itself when it is already a root.
    host::SceneObject* root = &part;
    while (root->transform().parent())
        root = root->transform().parent();
    root->setActive(true);
}

} // namespace

// Registers the members under string names that are separate from the C++ identifiers, so renaming
// a member alone leaves its registered name as it was. State that only links this class's own
// steps, such as the aim point and the planted bomb, goes through privateField.
void MousePosition::describe(host::ClassBuilder& c) {
    using M = MousePosition;
    c.field<&M::GameManager>("GameManager");
    c.field<&M::mainCam>("mainCam");
    c.field<&M::_bulletAttack1>("_bulletAttack1");
    c.field<&M::_bulletAttack6>("_bulletAttack6");
    c.field<&M::_bulletAttack7>("_bulletAttack7");
    c.field<&M::_bulletAttack8>("_bulletAttack8");
    c.field<&M::_bulletAttack9>("_bulletAttack9");
    c.field<&M::_bulletFireworkAttack4>("_bulletFireworkAttack4");
    c.field<&M::_planeAttack6>("_planeAttack6");
    c.field<&M::_planeAttack7>("_planeAttack7");
    c.field<&M::planeDetector>("planeDetector");
    c.field<&M::ufoAttack8>("ufoAttack8");
    c.field<&M::notification>("notification");
    c.field<&M::dragHandle>("dragHandle");
    c.field<&M::_bulletAttack12>("_bulletAttack12");
    c.field<&M::barAttack2>("barAttack2");
    c.field<&M::barAttack8>("barAttack8");
    c.field<&M::barAttack11>("barAttack11");
    c.field<&M::barAttack12>("barAttack12");
    c.field<&M::barAttack13>("barAttack13");
    c.field<&M::barAttack15>("barAttack15");
    c.privateField<&M::hitPointPos>("hitPointPos");
    c.privateField<&M::hitPointTransform>("hitPointTransform");
    c.field<&M::attack7Sound>("attack7Sound");
    c.field<&M::attack9Sound>("attack9Sound");
    c.field<&M::bulletAttackEnabled>("bulletAttackEnabled");
    c.privateField<&M::canPlaceBomb>("canPlaceBomb");
    c.field<&M::attack1Selected>("attack1Selected");
    c.field<&M::attack2Selected>("attack2Selected");
    c.field<&M::attack3Selected>("attack3Selected");
    c.field<&M::attack4Selected>("attack4Selected");
    c.field<&M::attack5Selected>("attack5Selected");
    c.field<&M::attack6Selected>("attack6Selected");
    c.field<&M::attack7Selected>("attack7Selected");
    c.field<&M::attack8Selected>("attack8Selected");
    c.field<&M::attack9Selected>("attack9Selected");
    c.field<&M::attack11Selected>("attack11Selected");
    c.field<&M::attack12Selected>("attack12Selected");
    c.field<&M::attack13Selected>("attack13Selected");
    c.field<&M::attack14Selected>("attack14Selected");
    c.field<&M::attack15Selected>("attack15Selected");
    c.field<&M::attack6BlankArea>("attack6BlankArea");
    c.field<&M::fireworksAttack4>("fireworksAttack4");
    c.field<&M::bombAttack3>("bombAttack3");
    c.field<&M::bombAttack4>("bombAttack4");
    c.field<&M::bombAttack5>("bombAttack5");
    c.field<&M::bombAttack6>("bombAttack6");
    c.field<&M::bombAttack2>("bombAttack2");
    c.field<&M::explosionAttack1>("explosionAttack1");
    c.field<&M::explosionAttack1NewEffect>("explosionAttack1NewEffect");
    c.field<&M::explosionAttackSmall>("explosionAttackSmall");
    c.field<&M::attack4FireworkPlane>("attack4FireworkPlane");
    c.privateField<&M::bombAttack2Temp>("bombAttack2Temp");
    c.field<&M::bombAttack11>("bombAttack11");
    c.field<&M::bombAttack13>("bombAttack13");
    c.field<&M::bombAttack15>("bombAttack15");
    c.field<&M::lazerAttack14>("lazerAttack14");
    c.field<&M::groundNuke>("groundNuke");

    c.operation<&M::DisableCategory1Attack>("DisableCategory1Attack");
    c.operation<&M::DisableCategory2Attack>("DisableCategory2Attack");
    c.operation<&M::DisableCategory3Attack>("DisableCategory3Attack");
    c.operation<&M::Attack1Selected>("Attack1Selected");
    c.operation<&M::Attack2Selected>("Attack2Selected");
    c.operation<&M::Attack3Selected>("Attack3Selected");
    c.operation<&M::Attack4Selected>("Attack4Selected");
    c.operation<&M::Attack5Selected>("Attack5Selected");
    c.operation<&M::Attack6Category1Selected>("Attack6Category1Selected");
    c.operation<&M::Attack6Selected>("Attack6Selected");
    c.operation<&M::Attack7Selected>("Attack7Selected");
    c.operation<&M::Attack8Selected>("Attack8Selected");
    c.operation<&M::Attack9Selected>("Attack9Selected");
    c.operation<&M::Attack10Selected>("Attack10Selected");
    c.operation<&M::Attack11Selected>("Attack11Selected");
    c.operation<&M::Attack12Selected>("Attack12Selected");
    c.operation<&M::Attack13Selected>("Attack13Selected");
    c.operation<&M::Attack14Selected>("Attack14Selected");
    c.operation<&M::Attack15Selected>("Attack15Selected");
    c.operation<&M::ExplodeBombAttack2>("ExplodeBombAttack2");
    c.operation<&M::PointerDownCalled>("PointerDownCalled");
    c.operation<&M::PointerUpCalled>("PointerUpCalled");
    c.operation<&M::Attack7Started>("Attack7Started");
    c.operation<&M::Attack9Started>("Attack9Started");
    c.routine<&M::CallInvokeFunctionNewEffect>("CallInvokeFunctionNewEffect");
    c.routine<&M::CallInvokeFunction1>("CallInvokeFunction1");
    c.routine<&M::CallInvokeFunction2>("CallInvokeFunction2");
}

// ---- selection ------------------------------------------------------------------------------------------

void MousePosition::DisableCategory1Attack() {
    attack_selection::disableCategory1(*this);
}
void MousePosition::DisableCategory2Attack() {
    attack_selection::disableCategory2(*this);
}
void MousePosition::DisableCategory3Attack() {
    attack_selection::disableCategory3(*this);
}
void MousePosition::Attack1Selected() {
    attack_selection::select(*this, Selection::Attack1);
}
void MousePosition::Attack2Selected() {
    attack_selection::select(*this, Selection::Attack2);
}
void MousePosition::Attack3Selected() {
    attack_selection::select(*this, Selection::Attack3);
}
void MousePosition::Attack4Selected() {
    attack_selection::select(*this, Selection::Attack4);
}
void MousePosition::Attack5Selected() {
    attack_selection::select(*this, Selection::Attack5);
}
void MousePosition::Attack6Category1Selected() {
    // Arms attack 9, so what follows is the press-and-hold stream and not a tap launch with
    // _bulletAttack6.
    attack_selection::select(*this, Selection::Attack6Category1);
}
void MousePosition::Attack6Selected() {
    attack_selection::select(*this, Selection::Attack6);
}
void MousePosition::Attack7Selected() {
    attack_selection::select(*this, Selection::Attack7);
}
void MousePosition::Attack8Selected() {
    attack_selection::select(*this, Selection::Attack8);
}
void MousePosition::Attack9Selected() {
    attack_selection::select(*this, Selection::Attack9);
}
void MousePosition::Attack10Selected() {
    // No attack10Selected flag exists, and neither launch table has a row for this attack.
    attack_selection::select(*this, Selection::Attack10);
}
void MousePosition::Attack11Selected() {
    attack_selection::select(*this, Selection::Attack11);
}
void MousePosition::Attack12Selected() {
    attack_selection::select(*this, Selection::Attack12);
}
void MousePosition::Attack13Selected() {
    attack_selection::select(*this, Selection::Attack13);
}
void MousePosition::Attack14Selected() {
    attack_selection::select(*this, Selection::Attack14);
}
void MousePosition::Attack15Selected() {
    attack_selection::select(*this, Selection::Attack15);
}

// ---- the per-frame step ---------------------------------------------------------------------------------

void MousePosition::onFrame() {
    // Each step casts its own ray, and only while its condition holds.
    if (attack14Selected) followLaser();
    // Aiming runs for as long as the attack is armed, not just while the stream fires, so
    // hitPointPos is already current when the first shot leaves one interval after the press.
    if (attack7Selected) aim();
    if (attack9Selected) aim();
    const host::Input& input = world().input();
    // A press while the input reports a selection is not a tap. The armed flags are not looked at
    // here: a tap with nothing armed still casts its ray and moves this object.
    if (input.pointerDown() && input.selection() == nullptr) tap();
}

// Casts from the main camera through the current pointer position. Callers read hit only after a
// true result and otherwise leave their state unchanged.
bool MousePosition::castRay(host::RaycastHit& hit) const {
    const host::Ray ray = mainCam->screenPointToRay(world().input().pointerPosition());
    return world().physics().raycast(ray.origin, ray.direction, hit);
}

// Slides the laser object along z towards the point under the pointer and keeps its x and y. When
// the ray hits nothing, the laser stays where it is.
void MousePosition::followLaser() {
    host::RaycastHit hit;
    if (!castRay(hit)) return;
    host::Transform& laser = lazerAttack14->transform();
    const host::Vector3 l = laser.position();
    const float dt = world().time().deltaTime();
    // The share of the remaining distance covered this frame is twice the frame time, capped at 1.
    // With dt = 0.02 the share is 0.04, so a laser at z = 0 with the pointer at z = 10 moves to
    // 0.4. From dt = 0.5 upwards the share is 1.
    const float f = host::clamp(dt + dt, 0.0f, 1.0f);
    // Only depth follows the pointer; a long frame lands exactly on it.
    const float z = f >= 1 ? hit.point.z : l.z + (hit.point.z - l.z) * f;
    laser.setPosition({l.x, l.y, z});
}

// A miss keeps the previous aim point, so a stream held while the pointer leaves every surface
// goes on firing at the last place that was hit.
void MousePosition::aim() {
    host::RaycastHit hit;
    if (!castRay(hit)) return;
    hitPointPos = hit.point;
    hitPointTransform = hit.transform;
}

void MousePosition::tap() {
    host::RaycastHit hit;
    if (!castRay(hit)) return;
    // Happens for every hit, before the tag is checked, so this object follows taps that launch
    // nothing too.
    transform().setPosition(hit.point);
    if (hit.tag == kOpenSurface)
        launchOnOpenSurface(hit);
    else if (isStructure(hit.tag))
        launchOnStructure(hit);
}

void MousePosition::launchOnOpenSurface(const host::RaycastHit& hit) {
    // Attack 12 has no row for open surface: a tap there launches nothing and leaves it armed.
    // Attacks 7, 9 and 14 are missing from both tables because the stream calls and the per-frame
    // step carry them out.
    const host::Vector3 p = hit.point;
    // Two groups, the first armed attack of each.
    if (attack1Selected)
        launchGuidedShot(hit, false);
    else if (attack2Selected && canPlaceBomb)
        plantBomb(p);

    // Runs whatever the first group did, so one tap could launch from both groups if a flag of
    // each were set. Two rows differ from those for structures: attack 5 is lobbed without the
    // cue, and attack 11 is shifted by 10 along x, so a tap at (3, 0, 4) places it at (13, 0, 4).
    if (attack3Selected)
        lobCharge(bombAttack3, true, p);
    else if (attack4Selected)
        lobCharge(bombAttack4, true, p);
    else if (attack5Selected)
        lobCharge(bombAttack5, false, p);
    else if (attack6Selected)
        launchShot(_bulletAttack6, &SoundManager::Pistol, hit);
    else if (attack8Selected)
        launchShot(_bulletAttack8, &SoundManager::ShotGun, hit);
    else if (attack11Selected)
        placeObject(bombAttack11, barAttack11, attack11Selected, kAttack11OpenOffset, nullptr, p);
    else if (attack13Selected)
        placeObject(bombAttack13, barAttack13, attack13Selected, kAttack13Offset, &SoundManager::BlackHole,
                    p);
    else if (attack15Selected)
        placeObject(bombAttack15, barAttack15, attack15Selected, {}, &SoundManager::Magnet, p);
}

// A single chain, unlike the two groups for open surface: the first armed attack takes the tap and
// nothing after it runs. The order of the rows therefore decides which attack wins if several
// flags are set.
void MousePosition::launchOnStructure(const host::RaycastHit& hit) {
    const host::Vector3 p = hit.point;
    if (attack1Selected)
        launchGuidedShot(hit, true);
    else if (attack2Selected) {
        // An armed bomb that cannot be planted yet blocks every later row.
        if (canPlaceBomb) plantBomb(p);
    } else if (attack3Selected)
        lobCharge(bombAttack3, true, p);
    else if (attack4Selected)
        lobCharge(bombAttack4, true, p);
    else if (attack5Selected)
        lobCharge(bombAttack5, true, p);
    else if (attack6Selected)
        launchShot(_bulletAttack6, &SoundManager::Pistol, hit);
    else if (attack8Selected)
        launchShot(_bulletAttack8, &SoundManager::ShotGun, hit);
    else if (attack11Selected)
        placeObject(bombAttack11, barAttack11, attack11Selected, {}, nullptr, p);
    else if (attack12Selected)
        dropFromAbove(hit);
    else if (attack13Selected)
        placeObject(bombAttack13, barAttack13, attack13Selected, kAttack13Offset, &SoundManager::BlackHole,
                    p);
    else if (attack15Selected)
        placeObject(bombAttack15, barAttack15, attack15Selected, {}, &SoundManager::Magnet, p);
}

// ---- launch recipes -------------------------------------------------------------------------------------
// Each recipe takes every reference it needs before it changes anything, so a launch whose template or bar
// is missing ends with the missing-reference line and leaves no trace.

void MousePosition::launchGuidedShot(const host::RaycastHit& hit, bool withImpactEffect) {
    const ObjLerp& shot = *_bulletAttack1;
    playCue(world(), &SoundManager::RocketLaunch);
    const host::Transform& pose = shot.transform();
    // The shot starts from wherever the template stands at this moment; only its destination comes
    // from the tap.
    ObjLerp& copy = world().copy(shot, pose.position(), pose.rotation());
    // The effect is timed from the launch and not from the shot's arrival, so it appears at the
    // hit point after kImpactEffectDelay however far the shot has to travel.
    if (withImpactEffect) startRoutine(CallInvokeFunctionNewEffect(hit.point));
    activateCopy(copy.object());
    // A hit may come without a transform, in which case the shot gets the point alone and the null
    // check keeps the transform from being dereferenced.
    copy.SetDestinationToExactPointPositionOnly(hit.point,
                                                hit.transform ? &hit.transform->transform() : nullptr);
}

// The same path as launchGuidedShot without the impact effect. The armed flag is left alone, so
// each further tap fires again until another selection changes it.
void MousePosition::launchShot(const host::Ref<ObjLerp>& shotTemplate, Cue cue, const host::RaycastHit& hit) {
    const ObjLerp& shot = *shotTemplate;
    playCue(world(), cue);
    const host::Transform& pose = shot.transform();
    ObjLerp& copy = world().copy(shot, pose.position(), pose.rotation());
    activateCopy(copy.object());
    copy.SetDestinationToExactPointPositionOnly(hit.point,
                                                hit.transform ? &hit.transform->transform() : nullptr);
}

// Two gates close after planting. canPlaceBomb stays false until ExplodeBombAttack2 opens it
// again, which keeps a second bomb from replacing the reference to the first, and attack2Selected
// is cleared, so the attack has to be selected anew as well.
void MousePosition::plantBomb(host::Vector3 at) {
    host::SceneObject& bar = *barAttack2;
    const host::SceneObject& bomb = *bombAttack2;
    bar.setActive(true);
    playCue(world(), &SoundManager::Alarm);
    host::SceneObject& copy = world().copy(bomb, at, bomb.transform().rotation());
    // ExplodeBombAttack2 finds the bomb through this reference, so it must point to the copy and
    // not to the template.
    bombAttack2Temp = host::Ref<host::SceneObject>(&copy);
    copy.setActive(true);
    canPlaceBomb = false;
    attack2Selected = false;
}

void MousePosition::lobCharge(const host::Ref<ArrowLauncher>& launcherTemplate, bool withCue,
                              host::Vector3 at) {
    const ArrowLauncher& launcher = *launcherTemplate;
    (void)*launcher.targetOld; // the copy's own target, remapped from this one, is moved below
    if (withCue) playCue(world(), &SoundManager::RocketLaunch);
    host::Vector3 start = launcher.transform().position();
    // The comparison is strict: a target at y = 5.5 leaves the start alone, while one at y = 6
    // lifts a start height of 2 to 3.4.
    if (at.y > kRaiseAbove) start.y += kRaiseBy;
    ArrowLauncher& copy = world().copy(launcher, start, launcher.transform().rotation());
    // Moves the copy's target and leaves the template's where it was. This comes before the
    // activation, so the copy already has its destination when it becomes active.
    copy.targetOld->transform().setPosition(at);
    activateCopy(copy.object());
}

// Shared by attacks 11, 13 and 15. The flag is a reference to the caller's attack flag, and
// clearing it allows one placement per selection.
void MousePosition::placeObject(const host::Ref<host::SceneObject>& objectTemplate,
                                const host::Ref<host::SceneObject>& bar, bool& flag, host::Vector3 offset,
                                Cue cue, host::Vector3 at) {
    const host::SceneObject& placed = *objectTemplate;
    host::SceneObject& shownBar = *bar;
    playCue(world(), cue);
    shownBar.setActive(true);
    flag = false;
    // The offset is added along the world's axes and is not turned by the template's rotation. For
    // attack 13 a tap at (4, 1, 7) places the object at (6, 1, 9).
    world().copy(placed, at + offset, placed.transform().rotation()).setActive(true);
}

void MousePosition::dropFromAbove(const host::RaycastHit& hit) {
    ObjLerp& drop = *_bulletAttack12;
    host::SceneObject& bar = *barAttack12;
    ::GameManager& gameManager = *GameManager;
    host::Transform& target = hit.transform->transform();
    bar.setActive(true);
    attack12Selected = false;
    // Stays set until the CallInvokeFunction1 routine started below clears it after kUfoAfterDrop
    // seconds.
    gameManager.isUfoEnabled = true;
    playCue(world(), &SoundManager::RocketLaunch);
    // The template itself moves: straight above the hit point.
    drop.transform().setPosition({hit.point.x, kDropHeight, hit.point.z});
    // Read after the move above, so the copy starts at kDropHeight over the hit point and not at
    // the template's earlier position.
    const host::Transform& pose = drop.transform();
    ObjLerp& copy = world().copy(drop, pose.position(), pose.rotation());
    startRoutine(CallInvokeFunction1());
    activateCopy(copy.object());
    // The drop is given the hit object's transform as its target, where the guided shots are given
    // the exact hit point.
    copy.SetDestinationToPointMy(target);
}

// ---- held-fire streams ----------------------------------------------------------------------------------

void MousePosition::PointerDownCalled() {
    // The armed flags are read once, at the press. Selecting a held attack while the pointer is
    // already down starts no stream until the next press.
    if (attack7Selected) {
        // Comes before the repeating call, so a missing sound object means that no stream starts.
        attack7Sound->setActive(true);
        // With 0.1 seconds for both the first delay and the interval, a hold of 0.35 seconds fires
        // three shots, at 0.1, 0.2 and 0.3. A press released sooner than 0.1 seconds fires none.
        callRepeating<&MousePosition::Attack7Started>(kAttack7Interval, kAttack7Interval);
    }
    if (attack9Selected) {
        attack9Sound->setActive(true);
        callRepeating<&MousePosition::Attack9Started>(kAttack9Interval, kAttack9Interval);
    }
}

void MousePosition::PointerUpCalled() {
    // A stream ends with the release even when its attack was disarmed while held, which would otherwise
    // leave it firing at the last aim point. Streams end before the sound objects are touched, so a missing
    // sound object cannot keep a stream going.
    if (attack7Selected || isCallPending<&MousePosition::Attack7Started>()) {
        cancelCalls<&MousePosition::Attack7Started>();
        attack7Sound->setActive(false);
    }
    // Checked separately from attack 7, so one release can end both streams. With attack 9 neither
    // armed nor pending, its sound object is not touched.
    if (attack9Selected || isCallPending<&MousePosition::Attack9Started>()) {
        cancelCalls<&MousePosition::Attack9Started>();
        attack9Sound->setActive(false);
    }
}

void MousePosition::Attack7Started() {
    streamShot(_bulletAttack7);
}

void MousePosition::Attack9Started() {
    streamShot(_bulletAttack9);
}

// One shot of a stream, called once per interval. It plays no cue, since the sound object switched
// on in PointerDownCalled covers the whole stream.
void MousePosition::streamShot(const host::Ref<ObjLerp>& shotTemplate) {
    const ObjLerp& shot = *shotTemplate;
    const host::Transform& pose = shot.transform();
    ObjLerp& copy = world().copy(shot, pose.position(), pose.rotation());
    activateCopy(copy.object());
    // The aim point is read at each shot, so moving the pointer while holding steers the stream.
    // No transform is passed, even though aim records one, so a shot has just the fixed point to
    // go by.
    copy.SetDestinationToExactPointPositionOnly(hitPointPos, nullptr);
}

// ---- delayed effects and the detonation -----------------------------------------------------------------

host::Routine MousePosition::CallInvokeFunctionNewEffect(host::Vector3 tr) {
    // The point is a by-value parameter and so lives in the coroutine's own frame. A reference to
    // the caller's hit would dangle after this wait.
    co_await host::wait(kImpactEffectDelay);
    // Looked up only after the wait, when the shot has already been launched, so a missing effect
    // template costs the effect and not the shot.
    const host::SceneObject& effect = *explosionAttack1NewEffect;
    world().copy(effect, tr, effect.transform().rotation());
}

host::Routine MousePosition::CallInvokeFunction1() {
    co_await host::wait(kUfoAfterDrop);
    GameManager->isUfoEnabled = false;
}

void MousePosition::ExplodeBombAttack2() {
    // Without a planted bomb the operation ends here and leaves canPlaceBomb as it is.
    host::SceneObject* bomb = bombAttack2Temp.get();
    if (!bomb) return;
    // Taken before the collider is switched on, so a missing explosion template leaves the bomb
    // untouched.
    const host::SceneObject& explosion = *explosionAttack1;
    if (auto* collider = bomb->findComponent<host::SphereCollider>())
        collider->setEnabled(true);
    else
        world().log().write("MousePosition.ExplodeBombAttack2: the planted bomb '" + bomb->name() +
                            "' has no SphereCollider");
    // The position comes from the bomb but the rotation from this object, which tap moves without
    // turning. This line also runs when the bomb has no SphereCollider: that case is logged and
    // does not stop the detonation.
    world().copy(explosion, bomb->transform().position(), transform().rotation());
    // Planting is allowed again at once, before the old bomb is removed, which is why the removal
    // routine keeps its own reference.
    canPlaceBomb = true;
    startRoutine(CallInvokeFunction2());
}

host::Routine MousePosition::CallInvokeFunction2() {
    // The bomb that was set off, not whichever was planted since: a bomb planted within the removal delay
    // stays until its own detonation.
    const host::Ref<host::SceneObject> detonated = bombAttack2Temp;
    // If bomb A is set off at 0 seconds and bomb B is planted at 0.2, the removal at 0.3 destroys
    // A, although bombAttack2Temp refers to B by then.
    co_await host::wait(kBombRemoval);
    // Resolved again after the wait, because the bomb may have gone by other means in the
    // meantime.
    if (host::SceneObject* bomb = detonated.get()) world().destroy(*bomb);
}
