#pragma once

// A PhysicsWorld for benchmarks: every call goes to the Bullet backend, and the time its fixed steps take
// (the simulation with its trigger and contact dispatch) is added up, so a frame can be split into its
// physics and the rest.

#include "host/physics/physics_world.h"

#include <chrono>
#include <memory>
#include <utility>

namespace bench {

/// Forwards everything to the Bullet backend and adds up the time its fixed steps take.
class TimedPhysics final : public host::PhysicsWorld {
  public:
    explicit TimedPhysics(host::World& world) : inner_(host::makeDefaultPhysics(world)) {
        gravity_ = inner_->gravity();
    }
    double takeStepSeconds() {
        const double s = stepSeconds_;
        stepSeconds_ = 0;
        return s;
    }

    void setGravity(host::Vector3 g) override {
        gravity_ = g;
        inner_->setGravity(g);
    }
    void fixedStep(double seconds) override {
        const auto start = std::chrono::steady_clock::now();
        inner_->fixedStep(seconds);
        stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    /// The backend itself (its debris budget is the one that acts).
    [[nodiscard]] host::PhysicsWorld& inner() { return *inner_; }
    bool raycast(host::Vector3 o, host::Vector3 d, host::RaycastHit& hit, float max) override {
        return inner_->raycast(o, d, hit, max);
    }
    void syncTransforms() override { inner_->syncTransforms(); }
    [[nodiscard]] host::PhysicsStats stats() const override { return inner_->stats(); }
    void setRecycler(Recycler recycler) override { inner_->setRecycler(std::move(recycler)); }
    void attach(host::RigidBody& b) override { inner_->attach(b); }
    void detach(host::RigidBody& b) override { inner_->detach(b); }
    void refresh(host::RigidBody& b) override { inner_->refresh(b); }
    void attach(host::Collider& c) override { inner_->attach(c); }
    void detach(host::Collider& c) override { inner_->detach(c); }
    void refresh(host::Collider& c) override { inner_->refresh(c); }
    host::Vector3 velocity(const host::RigidBody& b) const override { return inner_->velocity(b); }
    host::Vector3 angularVelocity(const host::RigidBody& b) const override {
        return inner_->angularVelocity(b);
    }
    void setVelocity(host::RigidBody& b, host::Vector3 v) override { inner_->setVelocity(b, v); }
    void setAngularVelocity(host::RigidBody& b, host::Vector3 v) override {
        inner_->setAngularVelocity(b, v);
    }
    void addForce(host::RigidBody& b, host::Vector3 f, host::ForceMode m) override {
        inner_->addForce(b, f, m);
    }
    bool isSleeping(const host::RigidBody& b) const override { return inner_->isSleeping(b); }
    void setSleeping(host::RigidBody& b, bool s) override { inner_->setSleeping(b, s); }

  private:
    std::unique_ptr<host::PhysicsWorld> inner_;
    double stepSeconds_ = 0;
};

} // namespace bench
