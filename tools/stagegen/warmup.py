"""Writes the warm-up straight, assets/scenes/TestStage.json: the stages'
hand-made frame (assets/prefabs/stage/stage_frame) around the straight's
hand-made course and racing line (assets/prefabs/stage/warmup_course), dressed
as a place: a snow road on pillars over a valley, trees, rocks, far hills and
drifting clouds around it, under the snow stages' sky. Only looks are added:
no collider is added, moved or resized, so every run recorded on the
straight replays as before. The scenery sits in the stage's Course object.

    python3 tools/stagegen/warmup.py      (--out DIR: write under DIR instead of assets/)
"""
import json
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import stagegen  # noqa: E402  (puts tools/ on the path too)
import generated_assets  # noqa: E402
from shapes import Ids  # noqa: E402
from stages import SNOW_THEME  # noqa: E402
from palette import material  # noqa: E402

SCENE = "scenes/TestStage.json"
COURSE = "prefabs/stage/warmup_course.json"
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


def find(objects, name, where=SCENE):
    for o in objects:
        if o["name"] == name:
            return o
    raise SystemExit("%s: no object named %s" % (where, name))


def place(frame, course, racing_line):
    """The scene's top level in the order the straight has always had: the
    frame's objects, the course after the environment and the racing line
    after the level manager."""
    objects = []
    for o in frame:
        objects.append(o)
        if o["name"] == "Environment":
            objects.append(course)
        if o["name"] == "LevelManager":
            objects.append(racing_line)
    return objects


def wire_save_points(objects, course):
    """The save point manager knows the straight's start, holding point, cubes and sections, as on every stage."""
    children = course["children"]
    fields = find(objects, "SavePointManager")["components"][0]["fields"]
    fields["startingPoint"] = {"ref": find(children, "Start", COURSE)["id"]}
    fields["tempRestorePoint"] = {"ref": find(children, "HoldingPoint", COURSE)["id"]}
    fields["m_BlueCube"] = [{"ref": c["id"]} for o in children if o["name"].startswith("BlueCube")
                            for c in o["components"] if c["type"] == "BlueCube"]
    fields["spanwer"] = [{"ref": c["id"]} for o in children if o["name"].startswith("Section")
                         for c in o["components"] if c["type"] == "Respawner"]


def main():
    with open(generated_assets.source(COURSE)) as f:
        parts = json.load(f)["objects"][0]["children"]
    course, racing_line = find(parts, "Course", COURSE), find(parts, "RacingLine", COURSE)
    objects = place(stagegen.stage_frame()["objects"], course, racing_line)
    scene = {"format": "vexo-scene/1", "objects": objects}
    wire_save_points(objects, course)
    line = racing_line["components"][0]["fields"]["points"]
    straight = Straight(line)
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
    path = generated_assets.path(SCENE)
    generated_assets.makedirs_for(path)
    with open(path, "w") as f:
        f.write(readable(generated_assets.stamp(scene, generated_assets.tool_name(__file__))))
    print("TestStage: %d scenery objects" % len(scenery))


if __name__ == "__main__":
    main()
