"""The UFO attack's controls, shown in place of the attack panels while the UFO flies.

The UFO's own right runs along world +z (its boundaries wrap it by fixed world offsets, the right one by
-130 along z), and the UFO view looks along +x, so on screen world +z is to the left: the arrow that
points left calls UFOController.Right and the one that points right calls UFOController.Left. A press
on an arrow sets the UFO going that way until another arrow or Stop."""

UFO = "/UfoArena/Ufo"
PAD = [-150, 250]  # the pad's centre from the bottom-right corner


def widget(name, position, size, color, label, font, components, anchor=(1, 0)):
    return {
        "name": name,
        "components": [
            {"type": "RectTransform", "anchor": list(anchor), "position": position, "size": size},
            {"type": "Image", "color": color},
            *components,
            {"type": "Text", "text": label, "fontSize": font, "color": [1, 1, 1, 1]},
        ],
    }


def steer(name, label, offset, operation):
    position = [PAD[0] + offset[0], PAD[1] + offset[1]]
    click = {"type": "Button", "onClick": [{"target": UFO, "call": f"UFOController.{operation}"}]}
    return widget(name, position, [76, 76], [0.1, 0.3, 0.25, 0.9], label, 30, [click])


def build():
    back = {"type": "Button", "onClick": [
        {"target": UFO, "call": "UFOController.DisableAllMovements"},
        {"target": "/GameManager", "call": "GameManager.DisableAttack9Objects"},
        {"target": "/Canvas/GameplayUi/Bottom/Guns/Ufo/Armed", "call": "SceneObject.SetActive", "arg": False},
    ]}
    return {
        "name": "UfoControls", "active": False,
        "children": [
            widget("Back", [110, 60], [180, 80], [0.2, 0.22, 0.3, 0.95], "Back", 26, [back], anchor=(0, 0)),
            steer("SteerLeft", "<", [-86, 0], "Right"),
            steer("SteerRight", ">", [86, 0], "Left"),
            steer("SteerUp", "^", [0, 86], "Up"),
            steer("SteerDown", "v", [0, -86], "Down"),
            widget("Stop", PAD, [76, 76], [0.35, 0.12, 0.1, 0.9], "Stop", 20,
                   [{"type": "Button", "onClick": [{"target": UFO, "call": "UFOController.DisableAllMovements"}]}]),
            widget("Drop", [PAD[0], 60], [250, 86], [0.15, 0.55, 0.2, 0.95], "DROP", 30,
                   [{"type": "InputButton", "button": "Fire1"}]),
            {
                "name": "Hint",
                "components": [
                    {"type": "RectTransform", "anchor": [0.5, 1], "position": [0, -110], "size": [700, 52]},
                    {"type": "BelowBanner"},
                    {"type": "Image", "color": [0, 0, 0, 0.35], "raycastTarget": False},
                    {"type": "Text", "text": "Steer the UFO with the arrows; DROP lets a bomb fall on the ground.",
                     "fontSize": 20, "color": [0.8, 1, 0.9, 0.95]},
                ],
            },
        ],
    }
