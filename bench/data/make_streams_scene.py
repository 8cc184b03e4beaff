#!/usr/bin/env python3
"""Writes data/scenes/Streams.scene.json for streams_bench: a tank driven by two held joysticks and firing,
200 bullets with trails in flight, and a nuclear blast growing, with nothing for them to hit."""
import json
import math
import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def bullet(i):
    a = 2 * math.pi * i / 200
    return {
        "name": f"Round{i + 1}", "position": [round(40 * math.cos(a), 3), 30 + (i % 10) * 3, round(40 * math.sin(a), 3)],
        "components": [
            {"type": "RigidBody", "useGravity": False,
             "velocity": [round(-2 * math.sin(a), 3), 0, round(2 * math.cos(a), 3)]},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.1},
            {"type": "TrailRenderer"},
            {"type": "Bullet", "AutoDestroyTime": 100000, "TrailConfig": {"settings": "Tracer"},
             "Renderer": {"ref": "Slug", "component": "MeshRenderer"}},
        ],
        "children": [{"name": "Slug", "scale": [0.2, 0.2, 0.2],
                      "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}],
    }


def stick(name, x):
    return {"name": name, "components": [
        {"type": "RectTransform", "anchor": [0.5, 0], "position": [x, 150], "size": [200, 200]},
        {"type": "Joystick", "radius": 60}]}


def build():
    return {
        "name": "Streams",
        "settings": [{"type": "BulletTrailScriptableObject", "name": "Tracer", "Time": 0.5,
                      "WidthCurve": {"curve": [[0, 0.1], [1, 0]]},
                      "ColorGradient": {"gradient": [[0, 1, 1, 1, 1], [1, 1, 0.5, 0.2, 0]]}}],
        "objects": [
            {"name": "MainCamera", "position": [0, 20, -60], "components": [{"type": "Camera"}]},
            {"name": "Canvas", "children": [stick("MoveStick", -300), stick("AimStick", 300)]},
            {"name": "Tank", "position": [0, -50, 0], "components": [
                {"type": "RigidBody", "useGravity": False},
                {"type": "BoxCollider", "size": [2, 1, 3]},
                {"type": "Movement", "moveJoy": {"ref": "/Canvas/MoveStick", "component": "Joystick"},
                 "rotateJoy": {"ref": "/Canvas/AimStick", "component": "Joystick"},
                 "Gun": {"ref": "Gun"}, "bulletSpawn": {"ref": "Gun/Muzzle"},
                 "bulletPrefab": {"template": "Shell", "component": "RigidBody"}, "attck_rate": 0.25}],
             "children": [{"name": "Gun", "children": [{"name": "Muzzle", "position": [0, 0, 3]}]}]},
            {"name": "Blast", "position": [0, -100, 0], "components": [
                {"type": "Nuclear_bomb", "NukeDuration": 20, "LightRadius": 80, "LightPower": 5,
                 "LightPower_curve": {"curve": [[0, 1], [0.3, 0.4], [1, 0]]},
                 "LightRadius_curve": {"curve": [[0, 0], [1, 1]]},
                 "ShockWaveTransform": {"ref": "Wave"}, "BlastLight": {"ref": "Light", "component": "Light"}}],
             "children": [
                 {"name": "Wave", "scale": [0, 0, 0], "components": [
                     {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                     {"type": "BoxCollider", "isTrigger": True, "size": [1, 0.04, 1]},
                     {"type": "AudioSource", "clip": {"clip": "nuke"}},
                     {"type": "ShockWave", "shockwaveSound": {"ref": ".", "component": "AudioSource"}}]},
                 {"name": "Light", "components": [{"type": "Light"}]}]},
            *[bullet(i) for i in range(200)],
        ],
        "templates": [{"name": "Shell", "components": [
            {"type": "RigidBody", "useGravity": False, "mass": 0.5},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.1},
            {"type": "TrailRenderer"},
            {"type": "Bullet", "TrailConfig": {"settings": "Tracer"}},
            {"type": "Lifetime", "seconds": 2}]}],
    }


if __name__ == "__main__":
    (HERE / "scenes" / "Streams.scene.json").write_text(json.dumps(build(), indent=1) + "\n")
