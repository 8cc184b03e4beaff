"""The level-complete screen: switched on by the environment's LevelCompleteWatch once every structure
there has broken. Its GameCompleteManager shows the stored result when the screen starts: the completed
panel with one to three stars and the coins earned (or the failed panel), and a sound; both buttons load
the gameplay scene again."""

TEXT = [1, 1, 1, 1]
GOLD = [1, 0.82, 0.2, 1]


def widget(name, position, size, *components, anchor=(0.5, 0.5), active=True, children=None):
    obj = {"name": name}
    if not active:
        obj["active"] = False
    obj["components"] = [{"type": "RectTransform", "anchor": list(anchor), "position": list(position),
                          "size": list(size)}] + list(components)
    if children:
        obj["children"] = children
    return obj


def text(value, size, color=TEXT):
    return {"type": "Text", "text": value, "fontSize": size, "color": color}


def star(name, x, active=True):
    return widget(name, [x, 80], [96, 96], {"type": "Image", "color": GOLD, "sprite": {"sprite": "star"},
                                                "raycastTarget": False},
                  active=active)


def slot(name, x):
    """Where a star goes: shown dim when the star is not earned."""
    return widget(name, [x, 80], [96, 96], {"type": "Image", "color": [0.22, 0.24, 0.3, 1],
                                                "sprite": {"sprite": "star"}, "raycastTarget": False})


def button(name, x, label, call, color):
    return widget(name, [x, -190], [250, 80], {"type": "Image", "color": color},
                  {"type": "Button", "onClick": [{"target": "/Canvas/LevelResult",
                                                  "call": f"GameCompleteManager.{call}"}]},
                  text(label, 30))


def sound(name, clip):
    return {"name": name, "active": False,
            "components": [{"type": "AudioSource", "clip": {"clip": clip}, "playOnActivate": True}]}


def build():
    complete = widget("Complete", [0, 40], [600, 400], active=False, children=[
        widget("Title", [0, 170], [560, 64], text("Level complete!", 48, GOLD)),
        slot("Slot1", -120), slot("Slot2", 0), slot("Slot3", 120),
        star("Star1", -120),
        star("Star2", 0, active=False),
        star("Star3", 120, active=False),
        widget("CoinsLabel", [-60, -40], [300, 44], text("Coins earned", 28)),
        widget("Coins", [130, -40], [160, 44], text("0", 34, GOLD)),
        widget("Time", [0, -100], [560, 36], text("", 24, [0.75, 0.8, 0.9, 1])),
    ])
    failed = widget("Failed", [0, 40], [600, 400], active=False, children=[
        widget("Title", [0, 170], [560, 64], text("Level failed", 48, [1, 0.45, 0.35, 1])),
        widget("CoinsLabel", [-60, -50], [300, 44], text("Coins earned", 28)),
        widget("Coins", [130, -50], [160, 44], text("0", 34, GOLD)),
    ])
    return {
        "name": "LevelResult", "active": False,
        "components": [{
            "type": "GameCompleteManager",
            "levelFailed": {"ref": "Panel/Failed"}, "levelComplete": {"ref": "Panel/Complete"},
            "levelFailedSound": {"ref": "FailedSound"}, "levelCompleteSound": {"ref": "CompleteSound"},
            "coinsEarned": {"ref": "Panel/Complete/Coins", "component": "Text"},
            "coinsEarned2": {"ref": "Panel/Failed/Coins", "component": "Text"},
            "star2": {"ref": "Panel/Complete/Star2"}, "star3": {"ref": "Panel/Complete/Star3"},
            "loading": {"ref": "/Canvas/Loading"},
        }],
        "children": [
            widget("Backdrop", [0, 0], [4000, 4000],
                   {"type": "Image", "color": [0.02, 0.03, 0.05, 0.7], "raycastTarget": False}),
            widget("Panel", [0, 0], [660, 520], {"type": "Image", "color": [0.08, 0.09, 0.13, 0.96]},
                   children=[
                       complete, failed,
                       button("Next", -140, "Next level", "NextLevel", [0.15, 0.55, 0.3, 1]),
                       button("Restart", 140, "Play again", "RestartLevel", [0.95, 0.52, 0.12, 1]),
                   ]),
            sound("CompleteSound", "fireworks"),
            sound("FailedSound", "alarm"),
        ],
    }
