from breakables import wall

# A cell wall holds up the roof over the cells: when it breaks, the roof comes down with the cells' lamps.
COLLAPSE = {"name": "RoofCollapse", "components": [{
    "type": "OnEnableDisableUpperBuilding", "shattered1": {"ref": "/Jail/CellRoofRubble"},
    "shattered2": {"ref": "/Jail/RoofDust"}, "buildings": {"ref": "/Jail/CellRoof"},
    "buildings2": {"ref": "/Jail/CellLamps"}}]}


def build():
    return wall("CellWall1", [16.75, 2.75, -5.5], [7.5, 5.5, 0.4], [0.66, 0.64, 0.6], (6, 4, 1),
                cue=1, on_break=[COLLAPSE])
