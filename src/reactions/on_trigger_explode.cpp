#include "reactions/on_trigger_explode.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/platform/log.h"
#include "host/render/animator.h"
#include "host/render/render_components.h"
#include "host/scene/world_api.h"
#include "projectiles/plane_lerp.h"

HOST_COMPONENT(OnTriggerExplode)

namespace {
constexpr double kCleanUpAfter = 1.5;
} // namespace

// removedMover_ is the one data member not registered here; it is plain run-time state set by the
// clean-up.
void OnTriggerExplode::describe(host::ClassBuilder& c) {
    using O = OnTriggerExplode;
    c.field<&O::explosion>("explosion");
    c.field<&O::breakablePlane>("breakablePlane");
    c.field<&O::mesh>("mesh");
    c.field<&O::hasParent>("hasParent");
    c.field<&O::parent>("parent");
    c.field<&O::bomb>("bomb");
    c.field<&O::rb>("rb");
    c.privateField<&O::oneTimeusage>("oneTimeusage");
    c.privateField<&O::oneTimeusage1>("oneTimeusage1");
    c.privateField<&O::oneTimeusage2>("oneTimeusage2");
    c.field<&O::takeColAfterTime>("takeColAfterTime");
    c.field<&O::colTimer>("colTimer");
    c.field<&O::explodeOnTriger>("explodeOnTriger");
    c.operation<&O::ExplodeAfterTime>("ExplodeAfterTime");
    c.routine<&O::Explode>("Explode");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
    c.routine<&O::CallInvokeFunction1>("CallInvokeFunction1");
}

// Started whatever takeColAfterTime says: the routine only clears the flag, so it changes nothing
// when contacts already count.
void OnTriggerExplode::onStart() {
    startRoutine(CallInvokeFunction1());
}

void OnTriggerExplode::onTriggerEntry(const host::Contact& other) {
    if (other.tag == "Hit" && !oneTimeusage) {
        // The one-time flag is set only when the charge goes off. A freeze leaves it clear, so a
        // later entry freezes again.
        if (explodeOnTriger) {
            oneTimeusage = true;
            goOff(Way::Copy);
        } else {
            freeze();
        }
    }
    if (other.tag == "break" && !oneTimeusage1) {
        if (explodeOnTriger) {
            oneTimeusage1 = true;
            goOff(Way::InPlace);
        } else {
            freeze();
        }
    }
}

void OnTriggerExplode::onContact(const host::Contact& other) {
    // A contact during the waiting time is dropped, not stored, and uses up no flag, so a later
    // one can still act.
    if (takeColAfterTime) return;
    // One contact action in all, whichever tag comes first.
    for (const char* tag : {"break", "Hit"}) {
        if (other.tag != tag || oneTimeusage2) continue;
        if (explodeOnTriger)
            goOff(Way::Full);
        else
            freeze();
        // Set after a freeze as well, unlike in the trigger paths.
        oneTimeusage2 = true;
    }
}

void OnTriggerExplode::ExplodeAfterTime(float num) {
    startRoutine(Explode(num));
}

host::Routine OnTriggerExplode::Explode(float num) {
    co_await host::wait(num);
    // The bomb object is switched on before the charge goes off. No one-time flag is read or set
    // on this path, so two calls of ExplodeAfterTime give two explosions.
    bomb->setActive(true);
    goOff(Way::Full);
}

void OnTriggerExplode::goOff(Way way) {
    // A wreck that an earlier break detached to the root may have been removed since: the charge then goes
    // off without breaking anything. A wreck the scene data never gave is still a missing reference.
    const bool wreckGone = breakablePlane.isSet() && !breakablePlane.get();
    if (hasParent && !wreckGone) {
        switch (way) {
        case Way::Copy:
            // The broken version waits switched off on its aircraft until it is needed; a copy of it
            // would start switched off too and stay an unseen object nothing removes, so it is shown.
            world().copy(*breakablePlane, transform().position(), transform().rotation()).setActive(true);
            break;
        case Way::InPlace:
            breakablePlane->setActive(true);
            break;
        case Way::Full: {
            host::SceneObject& broken = *breakablePlane;
            if (!moverRemoved()) parent->canLerp = false;
            broken.transform().detach();
            broken.setActive(true);
            break;
        }
        }
        mesh->setEnabled(false);
    } else if (hasParent) {
        if (host::Renderer* shown = mesh.get()) shown->setEnabled(false);
    }
    world().copy(*explosion, transform().position(), transform().rotation());
    startRoutine(CallInvokeFunction());
}

void OnTriggerExplode::freeze() {
    host::RigidBody& body = *rb;
    // Done before the animator is looked up, so the body is held even when the search fails and
    // the method returns early.
    body.setIsKinematic(true);
    host::Transform& carrier = body.transform();
    host::Animator* animator =
        carrier.childCount() > 0 ? carrier.child(0).findComponent<host::Animator>() : nullptr;
    if (!animator) {
        world().log().write("missing reference: OnTriggerExplode.rb on '" + object().name() + "': '" +
                            body.object().name() + "' has no Animator on its first child");
        return;
    }
    animator->setEnabled(false);
}

host::Routine OnTriggerExplode::CallInvokeFunction() {
    co_await host::wait(kCleanUpAfter);
    if (!hasParent) {
        object().setActive(false);
    } else if (!moverRemoved()) {
        // With a "Hit" at 0 s and a "break" at 0.5 s, the clean-ups run at 1.5 s and 2.0 s; the
        // second finds the mover removed and does nothing.
        world().destroy(*parent);
        removedMover_ = true;
    }
}

bool OnTriggerExplode::moverRemoved() const {
    // The clean-up of an earlier explosion took the mover away: there is nothing left to stop or remove,
    // which is no missing reference. A mover the scene data never gave still is one.
    return parent.isSet() && !parent.get() && removedMover_;
}

host::Routine OnTriggerExplode::CallInvokeFunction1() {
    // Passing through float leaves whole numbers up to 16777216 exact; 16777217 would wait
    // 16777216 seconds.
    co_await host::wait(static_cast<double>(static_cast<float>(colTimer)));
    takeColAfterTime = false;
}
