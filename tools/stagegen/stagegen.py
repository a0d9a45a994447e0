#!/usr/bin/env python3
"""Builds the stage scenes from short course descriptions.

A course is a list of pieces (straights, turns, surfaces, checkpoints, cubes,
boosters) that the tool lays out along a centreline: ground tiles with their
surface, kerbs, checkpoints with their respawn sections, the blue cubes, the
finish, scenery around and below the course, and the racing line the
autopilot follows. The stage's frame (camera, light, wallet, clock, level
manager, driving page) is the hand-made prefab assets/prefabs/stage/stage_frame,
so every stage carries the same stage UI.

    python3 tools/stagegen/stagegen.py          # writes assets/scenes/<Stage>.json
    python3 tools/stagegen/stagegen.py --out DIR    # into DIR/scenes/... instead
"""
import copy
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
import generated_assets  # noqa: E402
from shapes import Ids, mesh, edge, cylinder_scale, r3, forward, sound  # noqa: E402,F401
from decor import decor  # noqa: E402
from elements import ElementPieces  # noqa: E402
from stages import STAGES, TEST_STAGES  # noqa: E402
import palette  # noqa: E402

SURFACE_ASSET = {"snow": "surfaces/snow", "ice": "surfaces/ice", "blockice": "surfaces/block_ice", "bomb": "surfaces/bomb"}
# Drawn road and kerb pieces overlap their neighbours to close the seams; where
# they overlap they sit at different heights (a centimetre, far more than the
# depth buffer tells apart at the camera's distances), so no two tops share a
# plane and none flickers. Colliders are not moved.
# Three heights in turn: a short tile can put two others over one spot. Marks
# painted on the road (lines, bars) sit higher than the highest of them.
ROAD_LIFT = (0.01, 0.02, 0.03)
KERB_LIFT = (0.0, 0.03, 0.06)
MARK_TOP = 0.05
COURSE_IDS_FROM = 5000


class Course(ElementPieces):
    """Walks the centreline and collects what each piece puts down."""

    def __init__(self, stage, ids):
        self.stage = stage
        self.ids = ids
        self.x, self.z, self.y, self.heading = 0.0, 0.0, 0.0, 0.0
        self.width = stage.get("width", 14)
        self.surface = "snow"
        self.palette = stage["theme"].get("palette", "snow")
        self.last_tile = None         # (heading, slope, end x, end z) of the last road tile
        self.distance = 0.0
        self.sections = [[]]          # objects per respawn section
        self.checkpoints = []         # (object, spawn transform object)
        self.cubes = []               # BlueCube component ids
        self.line = [(0.0, 0.5, 0.0)]
        self.centre = [(0.0, 0.0, 0.0)]  # road centre (x, z, y), for the scenery
        self.tile_count = 0
        self.uses_course_elements = False
        self.gaps = []                # (x, z, length, heading) of each stretch without road
        self.clear_zones = []         # (position, radius) kept free of trees
        self.triggers = {}            # what switches elements on: name -> SwitchTarget refs
        self.pending_key = None
        self.holds = []               # racing-line waits (a ferry)
        self.jumps = []               # racing-line points after which the line jumps (a portal)
        self.pools = {"prefabs/course/turret_shell", "prefabs/course/hit_spark", "prefabs/course/debris_cube"}

    def material(self, part):
        return palette.material(self.palette, part)

    def surface_material(self, surface=None):
        return palette.surface_material(self.palette, surface or self.surface)

    # --- ground
    def tile(self, length, heading, x0, z0, slope=0.0, rise=0.0, kerbs=True):
        fx, fz = forward(heading)
        cx, cz = x0 + fx * length / 2, z0 + fz * length / 2
        cy = self.y + rise / 2 - 0.5
        self.tile_count += 1
        ids = self.ids
        # A tile carrying straight on from the last one in the same direction draws from where that
        # one's drawn end reaches, so their sides do not overlap in one plane.
        joined = self.last_tile is not None and abs(self.last_tile[0] - heading) < 1e-6 and \
            abs(self.last_tile[1] - slope) < 1e-6 and math.hypot(self.last_tile[2] - x0, self.last_tile[3] - z0) < 1e-3
        self.last_tile = (heading, slope, x0 + fx * length, z0 + fz * length)
        drawn = length if joined else length + 0.4
        shift = 0.2 if joined else 0.0
        lift = ROAD_LIFT[self.tile_count % 3]
        tile = {"id": ids(), "name": "Road%d" % self.tile_count, "layer": "Ground",
                "transform": {"position": r3([cx, cy, cz]), "euler": r3([-slope, heading, 0])},
                "components": [
                    {"type": "BoxCollider", "id": ids(), "fields": {"size": r3([self.width, 1, length + 0.4])}},
                    {"type": "NiboCarSurface", "id": ids(),
                     "fields": {"surfaceData": {"asset": SURFACE_ASSET[self.surface]}}}],
                "children": [mesh(ids, "RoadMesh", "box", self.surface_material(), [0, lift, shift],
                                  [self.width, 1, drawn])]}
        if self.surface == "blockice":
            # Bars across the block ice: the driver sees at once that it pushes.
            for k in range(int(length // 3)):
                tile["children"].append(mesh(ids, "Bar", "box", self.material("block_ice_bar"),
                                             [0, 0.51 + lift, -length / 2 + 1.5 + 3 * k], [self.width * 0.9, 0.02, 0.5]))
        if self.surface == "bomb":
            for k in range(int(length // 4)):
                tile["children"].append(mesh(ids, "Stripe", "box", "materials/stage/bomb_stripe",
                                             [0, 0.51 + lift, -length / 2 + 2 + 4 * k], [self.width * 0.9, 0.02, 1.2],
                                             euler=[0, 30, 0]))
        self.sections[-1].append(tile)
        # Kerbs on both sides, low enough to see over; the edge collider behind
        # each holds the car. Its length runs on past the tile so that the
        # outer side of a turn, longer than the centreline, has no gaps.
        for side in ((-1, 1) if kerbs else ()):
            ox, oz = fz * side * (self.width / 2 + 0.35), -fx * side * (self.width / 2 + 0.35)
            kerb = {"id": ids(), "name": "Kerb",
                    "transform": {"position": r3([cx + ox, self.y + 0.5 + rise / 2, cz + oz]),
                                  "euler": r3([-slope, heading, 0])},
                    "children": [mesh(ids, "KerbMesh", "box", self.material("kerb"),
                                      [0, KERB_LIFT[self.tile_count % 3], shift], [0.7, 1.4, drawn]),
                                 edge(ids, "KerbEdge", [-side * 0.35, -0.5, 0], [0, 0, 0], length + 2.0, side, base=0.2)]}
            self.sections[-1].append(kerb)

    def over_gap(self, x, z, margin=2.5):
        for gx, gz, length, heading in self.gaps:
            fx, fz = forward(heading)
            along = (x - gx) * fx + (z - gz) * fz
            across = abs((x - gx) * fz - (z - gz) * fx)
            if -margin <= along <= length + margin and across < self.width:
                return True
        return False

    def lowest(self):
        """The lowest point of the road's surface."""
        return min(p[1] for p in self.line) - 0.5

    def advance(self, length, heading, rise=0.0):
        fx, fz = forward(heading)
        self.x += fx * length
        self.z += fz * length
        self.y += rise
        self.distance += length
        self.centre.append((self.x, self.z, self.y))

    def straight_tiles(self, length, kerbs=True):
        """Road ahead of the walker without moving it."""
        self.tile(length, self.heading, self.x, self.z, kerbs=kerbs)

    def straight(self, length, rise=0.0):
        slope = math.degrees(math.atan2(rise, length)) if rise else 0.0
        run = math.hypot(length, rise)
        self.tile(run, self.heading, self.x, self.z, slope, rise)
        steps = max(1, int(length // 5))
        for k in range(1, steps + 1):
            fx, fz = forward(self.heading)
            t = k / steps
            self.line.append((self.x + fx * length * t, self.y + rise * t + 0.5, self.z + fz * length * t))
        self.advance(length, self.heading, rise)

    def turn(self, angle, radius):
        steps = max(2, int(abs(angle) // 6))
        step = angle / steps
        seg = abs(math.radians(step)) * radius
        for _ in range(steps):
            mid = self.heading + step / 2
            self.tile(seg + 0.6, mid, self.x - forward(mid)[0] * 0.3, self.z - forward(mid)[1] * 0.3)
            self.advance(seg, mid)
            self.heading += step
            self.line.append((self.x, self.y + 0.5, self.z))

    # --- race pieces
    def checkpoint(self):
        ids = self.ids
        number = len(self.checkpoints) + 1
        fx, fz = forward(self.heading)
        spawn = {"id": ids(), "name": "Spawn%d" % number, "transform": {"position": [0, 0.5, 2], "euler": [0, 0, 0]}}
        # Drawn a little narrower and lower than the road, so no face of it lies in one of the road's.
        wall = mesh(ids, "Wall%d" % number, "box", "materials/stage/wall", [0, -2, -1], [self.width - 0.1, 3.98, 0.5],
                    active=False)
        flags = [{"id": ids(), "name": "Flag%d%s" % (number, s), "active": False,
                  "transform": {"position": [x, 40, 0]}} for s, x in (("L", -self.width / 2 + 1), ("R", self.width / 2 - 1))]
        point_id = ids()
        cp = {"id": ids(), "name": "Checkpoint%d" % number, "layer": "Trigger",
              "transform": {"position": r3([self.x, self.y, self.z]), "euler": r3([0, self.heading, 0])},
              "components": [
                  {"type": "BoxCollider", "id": ids(),
                   "fields": {"isTrigger": True, "size": r3([self.width, 4, 1]), "center": [0, 2.5, 0]}},
                  {"type": "SavePoint", "id": point_id,
                   "fields": {"number": number, "flag": [{"ref": f["id"]} for f in flags],
                              "spawnPoint": {"ref": spawn["id"]}, "closeWall": {"ref": wall["id"]}}}],
              "children": [spawn, wall] + flags + [
                  mesh(ids, "Line", "box", "materials/stage/checkpoint", [0, MARK_TOP - 0.02, 0], [self.width - 0.1, 0.04, 1]),
                  mesh(ids, "PostL", "cylinder", "materials/stage/post", [-self.width / 2 - 0.6, 2, 0], cylinder_scale(0.4, 4)),
                  mesh(ids, "PostR", "cylinder", "materials/stage/post", [self.width / 2 + 0.6, 2, 0], cylinder_scale(0.4, 4))]}
        self.checkpoints.append(cp)
        self.sections.append([])

    def cube(self, offset, ahead=0.0, height=1.5):
        ids = self.ids
        fx, fz = forward(self.heading)
        x = self.x + fx * ahead + fz * offset
        z = self.z + fz * ahead - fx * offset
        cube_id = ids()
        cube = {"id": ids(), "name": "BlueCube%d" % len(self.cubes), "layer": "Trigger",
                "transform": {"position": r3([x, self.y + height, z])},
                "components": [{"type": "SphereCollider", "id": ids(), "fields": {"isTrigger": True, "radius": 0.8}},
                               {"type": "BlueCube", "id": cube_id}],
                "children": [mesh(ids, "CubeMesh", "box", "materials/stage/blue_cube", [0, 0, 0], [0.9, 0.9, 0.9],
                                  euler=[45, 45, 0])]}
        self.cubes.append(cube_id)
        self.sections[-1].append(cube)

    def booster(self, length=6, multiplier=1.4, by=None):
        ids = self.ids
        fx, fz = forward(self.heading)
        source, sfx = sound(ids, "audio/booster")
        floor = {"type": "BoosterFloor", "id": ids(),
                 "fields": {"boosterDuration": 1.5, "boostMultiplier": multiplier, "quickBoostAddend": 4,
                            "startSwitchState": not by, "resetSwitch": True, "sfxSource": {"ref": sfx["id"]}}}
        pad = {"id": ids(), "name": "Booster", "layer": "Trigger",
               "transform": {"position": r3([self.x + fx * length / 2, self.y, self.z + fz * length / 2]),
                             "euler": r3([0, self.heading, 0])},
               "components": [{"type": "BoxCollider", "id": ids(),
                               "fields": {"isTrigger": True, "size": r3([self.width * 0.6, 2, length]), "center": [0, 1, 0]}},
                              floor, source, sfx, {"type": "ResetContainer", "id": ids()}],
               "children": [mesh(ids, "Arrow%d" % k, "wedge", "materials/stage/booster",
                                 [0, 0.08, -length / 2 + 1 + k * 2], [self.width * 0.5, 0.1, 1.4]) for k in range(int(length // 2))]}
        self.switched_by(by, floor["id"])
        self.sections[-1].append(pad)

    def bombpatch(self, offset, length, width=5):
        """Bomb ground beside the line: touch it and the car blows up."""
        ids = self.ids
        fx, fz = forward(self.heading)
        x = self.x + fx * length / 2 + fz * offset
        z = self.z + fz * length / 2 - fx * offset
        patch = {"id": ids(), "name": "BombGround", "layer": "Ground",
                 "transform": {"position": r3([x, self.y + 0.03, z]), "euler": r3([0, self.heading, 0])},
                 "components": [{"type": "BoxCollider", "id": ids(), "fields": {"size": r3([width, 0.06, length])}},
                                {"type": "NiboCarSurface", "id": ids(), "fields": {"surfaceData": {"asset": SURFACE_ASSET["bomb"]}}}],
                 "children": [mesh(ids, "BombMesh", "box", self.surface_material("bomb"), [0, 0, 0], [width, 0.06, length])]
                 + [mesh(ids, "Stripe", "box", "materials/stage/bomb_stripe", [0, 0.04, -length / 2 + 1.5 + 3 * k],
                         [width * 0.9, 0.02, 0.9], euler=[0, 35, 0]) for k in range(int(length // 3))]}
        self.sections[-1].append(patch)

    # --- course elements, placed as the course test scene authors them
    def element(self, name, prefab, offset, ahead, face=0.0, height=0.0):
        fx, fz = forward(self.heading)
        x = self.x + fx * ahead + fz * offset
        z = self.z + fz * ahead - fx * offset
        obj = {"id": self.ids(), "name": name, "prefab": prefab,
               "transform": {"position": r3([x, self.y + height, z]), "euler": r3([0, self.heading + face, 0])}}
        self.sections[-1].append(obj)
        self.uses_course_elements = True
        return obj

    def barrel(self, offset, ahead=0.0):
        """An explosive barrel beside the line: it blows up whatever drives into it."""
        self.element("ExplosiveBarrel", "prefabs/course/explosive_barrel", offset, ahead)

    def turret(self, offset, ahead=0.0, by=None):
        """A turret beside the road, turned to face across it; with `by` it sleeps until switched on."""
        obj = self.element("Turret", "prefabs/course/turret", offset, ahead, face=-90 if offset > 0 else 90)
        if self.switched_by(by, obj["id"]):
            obj["overrides"] = {"AttackAffector": {"startSwitchState": False}}

    def finish(self):
        ids = self.ids
        lines = []
        n = int(self.width // 2)
        for k in range(n):
            lines.append(mesh(ids, "Line%d" % k, "box",
                              "materials/stage/finish" if k % 2 == 0 else "materials/stage/finish_dark",
                              [-self.width / 2 + 1 + 2 * k, MARK_TOP - 0.02, 0], [1.96, 0.04, 1.5]))
        # The gate's posts stand beside the road and its banner sits low, so the HUD stays clear.
        lines.append(mesh(ids, "GatePostL", "cylinder", "materials/stage/post", [-self.width / 2 - 0.8, 2.5, 0], cylinder_scale(0.5, 5)))
        lines.append(mesh(ids, "GatePostR", "cylinder", "materials/stage/post", [self.width / 2 + 0.8, 2.5, 0], cylinder_scale(0.5, 5)))
        end = {"id": ids(), "name": "Finish", "layer": "Trigger",
               "transform": {"position": r3([self.x, self.y, self.z]), "euler": r3([0, self.heading, 0])},
               "components": [{"type": "BoxCollider", "id": ids(),
                               "fields": {"isTrigger": True, "size": r3([self.width, 4, 1]), "center": [0, 2.5, 0]}},
                              {"type": "EndPoint", "id": ids()}],
               "children": lines}
        self.sections[-1].append(end)
        # A run-out past the line so the car stops on the road.
        self.straight(25)
        stop = {"id": ids(), "name": "EndWall", "transform": {"position": r3([self.x, self.y + 1, self.z]),
                                                               "euler": r3([0, self.heading, 0])},
                "components": [{"type": "BoxCollider", "id": ids(), "fields": {"size": r3([self.width + 2, 2, 1])}}],
                "children": [mesh(ids, "WallMesh", "box", "materials/stage/wall", [0, 0, 0], [self.width + 2, 2, 1])]}
        self.sections[-1].append(stop)

    def run(self, pieces):
        for piece in pieces:
            kind, args = piece[0], piece[1:]
            if kind == "surface":
                self.surface = args[0]
            elif kind == "width":
                self.width = args[0]
            else:
                getattr(self, kind)(*args)
        self.finish()


def scenery(course, ids, theme, rng):
    """Trees, rocks, a valley floor and far hills: the course sits in a place."""
    objs = []
    xs = [p[0] for p in course.centre]
    zs = [p[1] for p in course.centre]
    minx, maxx, minz, maxz = min(xs) - 80, max(xs) + 80, min(zs) - 80, max(zs) + 80
    cx, cz = (minx + maxx) / 2, (minz + maxz) / 2
    floor = course.lowest() - 8.5
    objs.append(mesh(ids, "Valley", "box", theme["valley"], [cx, floor - 0.5, cz], [maxx - minx + 200, 1, maxz - minz + 200]))
    colours = theme.get("palette", "snow")
    # A dark pit on the valley floor under every gap: what the car would fall into reads as a drop.
    for gx, gz, length, heading in course.gaps:
        fx, fz = forward(heading)
        objs.append(mesh(ids, "Chasm", "box", palette.material(colours, "chasm"),
                         [gx + fx * length / 2, floor, gz + fz * length / 2], [course.width + 6, 0.2, length + 4],
                         euler=[0, heading, 0]))
    placed = 0
    tries = 0
    while placed < theme.get("trees", 90) and tries < 5000:
        tries += 1
        x, z = rng.uniform(minx, maxx), rng.uniform(minz, maxz)
        # The racing line has a point every few metres: long straights keep their trees off the road too.
        near = min((x - px) ** 2 + (z - pz) ** 2 for px, _, pz in course.line)
        if near < (course.width / 2 + 6) ** 2 or near > 60 ** 2:
            continue
        if any((x - p[0]) ** 2 + (z - p[2]) ** 2 < r * r for p, r in course.clear_zones):
            continue
        placed += 1
        s = rng.uniform(0.8, 1.6)
        base = floor
        if rng.random() < 0.7:
            objs.append(mesh(ids, "TreeTrunk", "cylinder", "materials/stage/trunk", [x, base + 1.5 * s, z], cylinder_scale(0.6 * s, 3 * s)))
            objs.append(mesh(ids, "TreeTop", "cone", theme["tree"], [x, base + 5.5 * s, z], [3.2 * s, 6 * s, 3.2 * s]))
        else:
            objs.append(mesh(ids, "Rock", "sphere", theme["rock"], [x, base + 0.8 * s, z], [3 * s, 1.8 * s, 2.4 * s],
                             euler=[0, rng.uniform(0, 360), 0]))
    for k in range(10):
        a = k / 10 * 2 * math.pi
        r = max(maxx - minx, maxz - minz) / 2 + 120
        objs.append(mesh(ids, "Hill", "sphere", theme["hill"], [cx + math.cos(a) * r, floor - 11.5, cz + math.sin(a) * r],
                         [rng.uniform(80, 140), rng.uniform(30, 60), rng.uniform(80, 140)]))
    # Pillars under the road: it stands on something.
    for (x, z, y) in course.centre[1::3]:
        if course.over_gap(x, z):
            continue  # a car that falls into a gap must not land on a pillar
        height = y - 0.5 - floor
        objs.append(mesh(ids, "Pillar", "cylinder", palette.material(colours, "pillar"), [x, floor + height / 2, z],
                         cylinder_scale(2, height)))
    objs += decor(course, ids, rng, floor, (minx, maxx, minz, maxz))
    return objs


def build(stage, template):
    ids = Ids(COURSE_IDS_FROM)
    rng = random.Random(stage["seed"])
    course = Course(stage, ids)
    course.run(stage["pieces"])

    frame = [o for o in template["objects"] if o["name"] not in ("Course", "RacingLine")]
    frame = copy.deepcopy(frame)
    start = {"id": ids(), "name": "Start", "transform": {"position": [0, 0.5, 0], "euler": [0, 0, 0]}}
    holding = {"id": ids(), "name": "HoldingPoint", "transform": {"position": [0, 30, -30]}}
    sections = []
    respawners = []
    for k, objs in enumerate(course.sections):
        rid = ids()
        respawners.append(rid)
        sections.append({"id": ids(), "name": "Section%d" % k, "components": [{"type": "Respawner", "id": rid}],
                         "children": objs})
    back = mesh(ids, "StartWall", "box", "materials/stage/wall", [0, 1, -6], [course.width + 2, 2, 1])
    back["components"].insert(0, {"type": "BoxCollider", "id": ids(), "fields": {"size": [1, 1, 1]}})
    start_tile = {"id": ids(), "name": "StartApron", "layer": "Ground", "transform": {"position": [0, -0.5, -3]},
                  "components": [{"type": "BoxCollider", "id": ids(), "fields": {"size": r3([course.width, 1, 6])}},
                                 {"type": "NiboCarSurface", "id": ids(), "fields": {"surfaceData": {"asset": "surfaces/snow"}}}],
                  "children": [mesh(ids, "ApronMesh", "box", course.surface_material("snow"), [0, 0, 0], [course.width - 0.04, 1, 6])]}
    course_obj = {"id": ids(), "name": "Course",
                  "children": [start, holding, start_tile, back] + sections + course.checkpoints
                  + scenery(course, ids, stage["theme"], rng)}
    for o in frame:
        for c in o.get("components", []):
            if c["type"] == "SavePointManager":
                c["fields"] = {"startingPoint": {"ref": start["id"]}, "tempRestorePoint": {"ref": holding["id"]},
                               "m_BlueCube": [{"ref": i} for i in course.cubes],
                               "spanwer": [{"ref": i} for i in respawners]}
            if c["type"] == "ContactDestroyer":
                # The car's sphere rides 2 m above the road: one that leaves it falls past this
                # long before it reaches the valley floor or a sunken bridge.
                c["fields"]["yDestroyPoint"] = round(course.lowest() - 4, 3)
            if c["type"] == "RenderEnvironment" and "environment" in stage["theme"]:
                c["fields"]["settings"].update(stage["theme"]["environment"])
    if course.uses_course_elements:
        # Turret shells, their sparks and debris come from pools warmed at load.
        frame.append({"id": ids(), "name": "Pools", "transform": {"position": [0, -40, 0]},
                      "components": [{"type": "PoolManager", "id": ids(), "fields": {"poolables": [
                          {"asset": p} for p in sorted(course.pools)]}}]})
    line = {"id": ids(), "name": "RacingLine",
            "components": [{"type": "RacingLine", "id": ids(),
                            "fields": {"points": [r3(p) for p in course.line], "lookAhead": stage.get("lookAhead", 7),
                                       "holds": course.holds, "jumpAfter": course.jumps}}]}
    scene = {"format": template.get("format", "vexo-scene/1"), "objects": frame[:4] + [course_obj] + frame[4:] + [line]}
    return scene, course


def check_ids(scene):
    """Every object and component id of a scene is its own: a reference must find one thing."""
    seen = set()

    def walk(obj):
        for item in [obj] + obj.get("components", []):
            if "id" in item:
                if item["id"] in seen:
                    raise ValueError("id %d is used twice" % item["id"])
                seen.add(item["id"])
        for child in obj.get("children", []):
            walk(child)
    for obj in scene["objects"]:
        walk(obj)


FRAME = "prefabs/stage/stage_frame.json"


def stage_frame():
    """The hand-made frame of every stage, as a scene of its top-level objects.

    The prefab's root only holds them together; a stage takes its children as
    they are, between its own course objects (see build)."""
    with open(generated_assets.source(FRAME)) as f:
        prefab = json.load(f)
    return {"format": prefab["format"], "objects": prefab["objects"][0]["children"]}


def main():
    palette.write_materials()
    template = stage_frame()
    for stage in STAGES + TEST_STAGES:
        scene, course = build(stage, template)
        check_ids(scene)
        path = generated_assets.path("scenes/%s.json" % stage["scene"])
        generated_assets.makedirs_for(path)
        with open(path, "w") as f:
            json.dump(generated_assets.stamp(scene, generated_assets.tool_name(__file__)), f, ensure_ascii=False,
                      separators=(",", ":"))
            f.write("\n")
        print("%s: %.0f m of road, %d checkpoints, %d cubes" % (stage["scene"], course.distance,
                                                                 len(course.checkpoints), len(course.cubes)))


if __name__ == "__main__":
    main()
