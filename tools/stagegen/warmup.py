"""Dresses the warm-up straight (assets/scenes/TestStage.json) as a place:
a snow road on pillars over a valley, trees, rocks, far hills and drifting
clouds around it, under the snow stages' sky. Only looks change: no collider
is added, moved or resized, so every run recorded on the straight replays
as before. The scenery sits in the stage's Course object, which the stage
builders leave out when they take the stage's frame.

    python3 tools/stagegen/warmup.py      (rewrites the scene in place)
"""
import json
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import stagegen  # noqa: E402
from shapes import Ids  # noqa: E402
from stages import SNOW_THEME  # noqa: E402
from palette import material  # noqa: E402

SCENE = os.path.join(stagegen.ROOT, "assets/scenes/TestStage.json")
# Ids of the dressing: above every hand-made id of the scene.
DRESSING_IDS_FROM = 20000
ROAD_WIDTH = 20
ROAD_FROM, ROAD_TO = -20, 140


class Straight:
    """What the scenery needs to know of the course: a straight along +z."""

    def __init__(self, line):
        self.width = ROAD_WIDTH
        self.centre = [(0.0, float(z), 0.0) for z in range(ROAD_FROM, ROAD_TO + 1, 5)]
        self.line = [tuple(p) for p in line]
        self.clear_zones = []
        self.gaps = []

    def lowest(self):
        return -0.5

    def over_gap(self, x, z, margin=2.5):
        return False


def readable(scene):
    """Two-space JSON with number lists and small records on one line, as the scene was written by hand."""
    text = json.dumps(scene, ensure_ascii=False, indent=2) + "\n"
    text = re.sub(r'\[\s*((?:-?[0-9.eE+]+\s*,\s*)*-?[0-9.eE+]+)\s*\]',
                  lambda m: '[' + ', '.join(x.strip() for x in m.group(1).split(',')) + ']', text)

    def one_line(m):
        inner = ', '.join(x.strip().rstrip(',') for x in m.group(1).split('\n'))
        return '{ ' + inner + ' }' if len(inner) < 70 else m.group(0)
    return re.sub(r'\{\n\s*([^{}\[\]\n]*(?:\n\s*[^{}\[\]\n]*)*?)\n\s*\}', one_line, text)


def find(objects, name):
    for o in objects:
        if o["name"] == name:
            return o
    raise SystemExit("%s: no object named %s" % (SCENE, name))


def main():
    with open(SCENE) as f:
        scene = json.load(f)
    objects = scene["objects"]
    course = find(objects, "Course")
    line = find(objects, "RacingLine")["components"][0]["fields"]["points"]
    straight = Straight(line)
    course["children"] = [c for c in course["children"] if c["name"] != "Scenery"]
    # Fewer trees than a long stage has: the straight is short and the camera sees most of them at once.
    theme = dict(SNOW_THEME, trees=50)
    scenery = stagegen.scenery(straight, Ids(DRESSING_IDS_FROM), theme, random.Random(1))
    course["children"].append({"id": DRESSING_IDS_FROM - 1, "name": "Scenery", "children": scenery})
    for child in course["children"]:
        for mesh in child.get("children", []):
            for c in mesh.get("components", []):
                if c["type"] == "MeshRenderer" and child["name"] == "Ground":
                    c["fields"]["materials"] = [{"asset": material("snow", "road")}]
                if c["type"] == "MeshRenderer" and child["name"].startswith("SideWall"):
                    c["fields"]["materials"] = [{"asset": material("snow", "kerb")}]
    # The checkpoint walls and lines and the finish squares are drawn a little inside the road's
    # sides and under its top, as the stage tool draws them, so none shares a plane with the road.
    for child in course["children"]:
        for part in child.get("children", []):
            if any(c["type"] not in ("MeshFilter", "MeshRenderer") for c in part.get("components", [])) or \
                    not part.get("components"):
                continue
            scale = part["transform"].get("scale")
            if child["name"].startswith("Checkpoint") and part["name"].startswith("Wall"):
                part["transform"]["scale"] = [ROAD_WIDTH - 0.1, 3.98, scale[2]]
            elif child["name"].startswith("Checkpoint") and part["name"] == "Line":
                part["transform"]["scale"] = [ROAD_WIDTH - 0.1, scale[1], scale[2]]
            elif child["name"] == "Finish" and part["name"].startswith("Line"):
                part["transform"]["scale"] = [1.96, scale[1], scale[2]]
    environment = find(objects, "Environment")["components"][0]["fields"]["settings"]
    environment.update(SNOW_THEME["environment"])
    stagegen.check_ids(scene)
    with open(SCENE, "w") as f:
        f.write(readable(scene))
    print("TestStage: %d scenery objects" % len(scenery))


if __name__ == "__main__":
    main()
