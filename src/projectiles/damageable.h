#pragma once

namespace host {
class Transform;
}

/// Something that bullets can damage. Bullets look for it on what they hit.
class IDamageable {
  public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(int Damage) = 0;
    [[nodiscard]] virtual host::Transform& GetTransform() = 0;
};
