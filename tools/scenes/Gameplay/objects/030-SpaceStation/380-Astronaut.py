"""An astronaut swimming in the station's air: a body with its gravity off that turns slowly as it drifts,
whatever the deck's gravity. What hits it sends it tumbling."""


def part(name, mesh, position, scale, color):
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}


def build():
    return {
        "name": "Astronaut", "tag": "Hit", "position": [12, 7, -5], "rotation": [20, 40, 10],
        "components": [
            {"type": "RigidBody", "mass": 1, "useGravity": False, "drag": 0.02, "angularDrag": 0.02,
             "velocity": [0, 0.03, 0.05], "angularVelocity": [0.1, 0.25, 0.15]},
            {"type": "CapsuleCollider", "radius": 0.45, "height": 1.9},
            {"type": "SwimController"},
        ],
        "children": [
            part("Suit", "capsule", [0, 0, 0], [0.8, 0.7, 0.6], [0.9, 0.9, 0.92]),
            part("Helmet", "sphere", [0, 0.85, 0], [0.6, 0.6, 0.6], [0.92, 0.92, 0.95]),
            part("Visor", "sphere", [0, 0.87, 0.17], [0.42, 0.34, 0.3], [0.9, 0.6, 0.15]),
            part("Pack", "box", [0, 0.2, -0.42], [0.6, 0.8, 0.3], [0.6, 0.62, 0.66]),
            part("ArmLeft", "capsule", [-0.55, 0.15, 0.1], [0.22, 0.4, 0.22], [0.9, 0.9, 0.92]),
            part("ArmRight", "capsule", [0.55, 0.35, 0.1], [0.22, 0.4, 0.22], [0.9, 0.9, 0.92]),
        ],
    }
