#!/usr/bin/env python3
"""Writes the car templates (assets/prefabs/cars/nibo_NNN{,_ui,_menu}.json),
their materials, and the projectile and skill effect templates.

    python3 tools/cargen/cargen.py          (--out DIR: write under DIR instead of assets/)

The catalogue entries (names, prices, crown requirements, skills) stay in
assets/data/car_list.json; this tool owns the templates they point at."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import effects  # noqa: E402
import generated_assets  # noqa: E402
from models import BUILDERS, M  # noqa: E402
from parts import Ids, comp, fade, grow, mesh, node, particles, ref, scene, shrink  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# id, model, body colour, accent colour, controller settings (the ratings the shop shows).
CARS = [
    ("001", "nibo", "#F2613F", "#FFD23F", {"maxSpeedForward": 40, "maxSteering": 200, "maxAccelerationForward": 100}),
    ("002", "sport", "#2F8CF0", "#FFFFFF", {"maxSpeedForward": 52, "maxSteering": 180, "maxAccelerationForward": 110}),
    ("003", "ghost", "#EDEBFA", "#9B6BFF", {"maxSpeedForward": 64, "maxSteering": 150, "maxAccelerationForward": 120}),
    ("004", "blaze", "#D7263D", "#FF9F1C", {"maxSpeedForward": 78, "maxSteering": 110, "maxAccelerationForward": 130}),
    ("005", "sprinter", "#6BCB3A", "#1E2A38", {"maxSpeedForward": 70, "maxSteering": 245, "maxAccelerationForward": 125}),
    ("006", "hauler", "#F5B700", "#5B4636", {"maxSpeedForward": 58, "maxSteering": 85, "maxAccelerationForward": 140}),
    ("007", "rider", "#17B8A6", "#F25F9C", {"maxSpeedForward": 74, "maxSteering": 230, "maxAccelerationForward": 135}),
]

SHARED_MATERIALS = {
    "wheel": {"color": "#26262B"}, "hub": {"color": "#C9CED6"}, "glass": {"color": "#9FD8F5"},
    "trim": {"color": "#3A3F4A"}, "chrome": {"color": "#D9DEE5"}, "stripe": {"color": "#FFFFFF"},
    "headlight": {"color": "#FFF8DC", "shader": "Unlit"}, "pupil": {"color": "#20242C"},
    "taillight": {"color": "#FF3B3B", "shader": "Unlit"}, "helmet": {"color": "#FFFFFF"},
    "helmet_007": {"color": "#FFE14D"}, "crate": {"color": "#C98B4F"},
}

# Effects read on white snow as well as on dark road: saturated colours with
# ordinary alpha (additive light vanishes on a light ground), and a darker edge
# colour late in life so a puff keeps its outline.
SPRAY = ["#E9F1FA", "#9FB4CC", "#6F84A0"]
SPARK = ["#FFE14D", "#FF8A00", "#E0301E"]
BOOST = ["#FFF27A", "#FF9F1C", "#FF3D6E", "#8A2BE2"]
GHOST = ["#E7D9FF", "#A06BFF", "#5B2DD6"]


def car_effects(ids, length, bike):
    """The emitters the visuals play: scraping, side hits, landing, drift, boost, invisibility."""
    rear = -length / 2 - 0.2
    width = 0.5 if bike else 1.0
    return [
        node(ids, "SideFriction", [0, -1.6, 0], components=[particles(
            ids, simulationSpace="World", shape="Sphere", shapeRadius=0.3, rateOverTime=120, startLifetime=[0.25, 0.5],
            startSpeed=[4, 9], startSize=[0.35, 0.7], gravityModifier=1, startColorMin=SPARK[0], startColorMax=SPARK[1],
            maxParticles=160, **fade(*SPARK), **shrink(0.2))]),
        node(ids, "SideCollision", [0, -1.2, 0], components=[particles(
            ids, looping=False, duration=0.2, rateOverTime=0, bursts=[{"time": 0, "count": 30}], shape="Sphere",
            shapeRadius=0.3, startLifetime=[0.25, 0.5], startSpeed=[5, 11], startSize=[0.4, 0.8], gravityModifier=1,
            startColorMin=SPARK[0], startColorMax=SPARK[1], **fade(*SPARK), **shrink(0.2))]),
        # A ring of spray thrown out flat where the car comes down.
        node(ids, "Landing", [0, -1.9, 0], euler=[-90, 0, 0], components=[particles(
            ids, looping=False, duration=0.2, rateOverTime=0, bursts=[{"time": 0, "count": 36}], shape="Cone",
            shapeAngle=85, shapeRadius=1.6, startLifetime=[0.45, 0.9], startSpeed=[3, 6], startSize=[0.5, 1.1],
            gravityModifier=0.4, startColorMin=SPRAY[0], startColorMax=SPRAY[1], simulationSpace="World",
            **fade(*SPRAY), **grow(2.0))]),
        # Spray thrown up behind the back wheels while the car slides.
        node(ids, "Drifting", [0, -1.8, rear + 0.6], euler=[-25, 180, 0], components=[particles(
            ids, simulationSpace="World", shape="Box", shapeBoxSize=[width * 2, 0.2, 0.4], rateOverTime=80,
            startLifetime=[0.4, 0.8], startSpeed=[2, 5], startSize=[0.4, 0.9], gravityModifier=0.5,
            startColorMin=SPRAY[0], startColorMax=SPRAY[1], maxParticles=220, **fade(*SPRAY), **grow(1.8))]),
        # A long flame trail left in the world behind the car, hot yellow to magenta.
        node(ids, "Boost", [0, -1.2, rear], euler=[0, 180, 0], components=[particles(
            ids, simulationSpace="World", shape="Cone", shapeAngle=10, shapeRadius=0.45, rateOverTime=160,
            startLifetime=[0.45, 0.75], startSpeed=[3, 6], startSize=[1.1, 1.7], startColorMin=BOOST[0],
            startColorMax=BOOST[1], maxParticles=260, **fade(*BOOST), **shrink(0.15))]),
        node(ids, "Invisible", [0, -0.8, 0], components=[particles(
            ids, shape="Sphere", shapeRadius=1.8, rateOverTime=36, startLifetime=[0.5, 0.9], startSpeed=[0.2, 0.8],
            startSize=[0.3, 0.5], gravityModifier=-0.2, startColorMin=GHOST[0], startColorMax=GHOST[1],
            **fade(*GHOST), **shrink(0))]),
    ]


def explosion_blast(ids):
    """What the car's explosion shows where it was: a short bright flash, a fireball
    that rolls up and darkens into smoke, and dark smoke that hangs a moment."""
    burst = dict(looping=False, rateOverTime=0, simulationSpace="World", shape="Sphere")
    return [
        node(ids, "Flash", [0, -1.0, 0], components=[particles(
            ids, duration=0.1, bursts=[{"time": 0, "count": 5}], shapeRadius=0.2, startLifetime=[0.12, 0.2],
            startSpeed=[0, 0.5], startSize=[7, 10], startColorMin="#FFF6A8", startColorMax="#FFD23F",
            **fade("#FFFBE0", "#FFB020"), **grow(1.4), **burst)]),
        node(ids, "Fireball", [0, -1.0, 0], components=[particles(
            ids, duration=0.3, bursts=[{"time": 0, "count": 46}], shapeRadius=0.8, startLifetime=[0.5, 0.95],
            startSpeed=[2.5, 7], startSize=[1.4, 2.6], gravityModifier=-0.35, startColorMin="#FFE14D",
            startColorMax="#FF7A1A", maxParticles=80, **fade("#FFE14D", "#FF6A00", "#C0261B", "#3A2C2A"),
            **grow(2.2), **burst)]),
        node(ids, "BlastSmoke", [0, -0.6, 0], components=[particles(
            ids, duration=0.4, bursts=[{"time": 0.1, "count": 22}], shapeRadius=1.0, startLifetime=[1.0, 1.8],
            startSpeed=[0.8, 2.5], startSize=[1.8, 3.0], gravityModifier=-0.25, startColorMin="#5A524E",
            startColorMax="#2E2A28", maxParticles=40, **fade("#5A524E", "#3A3634"), **grow(2.4), **burst)]),
    ]


def explosion_parts(ids, car_id, model_parts, wheels):
    """Pieces that fly when the car blows up: its wheels and a few body chunks,
    each trailing smoke while it tumbles away from its first direction."""
    body = M + "body_" + car_id
    chunks = [("Chunk%d" % i, p) for i, p in enumerate([[-0.7, -1.0, 1.1], [0.7, -1.0, 1.1], [0, -0.6, -1.0]])]
    out = []

    def piece(name, pos, look):
        smoke = node(ids, "Smoke", components=[particles(
            ids, simulationSpace="World", shape="Sphere", shapeRadius=0.3, rateOverTime=30, startLifetime=[0.5, 0.9],
            startSpeed=[0.3, 1.0], startSize=[1.0, 1.6], gravityModifier=-0.3, startColorMin="#FFB347",
            startColorMax="#FF7A1A", maxParticles=60, **fade("#FFB347", "#8E8882", "#4A4642"), **grow(2.0))])
        part = node(ids, name, pos, layer="Debris", components=[
            comp(ids, "Rigidbody", mass=0.5),
            comp(ids, "BoxCollider", size=[0.8, 0.6, 0.8]),
            comp(ids, "SimpleCarParticles", draftThreshold=0.9, particlesDrifting=ref(smoke))],
            children=[look, smoke])
        out.append(part)

    for name, pos in chunks:
        piece(name, pos, mesh(ids, "Look", "rounded_box", body, [0, 0, 0], [0.9, 0.6, 0.9]))
    for w in wheels[:2]:
        p = w["transform"]["position"]
        piece("Wheel", [p[0], -1.5, p[2]], mesh(ids, "Look", "cylinder", M + "wheel", [0, 0, 0], [0.9, 0.4, 0.9], euler=[0, 0, 90]))
    return out


def model(ids, car_id, kind):
    body = M + "body_" + car_id
    built = BUILDERS[kind](ids, body)
    lean = built[3] if len(built) > 3 else None
    parts, front, back = built[0], built[1], built[2]
    if lean is None:
        parts = parts + front + back  # a bike's wheels lean with its body
    return parts, front, back, lean


def engine(ids):
    srcs = []
    for name, clip, loop, awake in [("idle", "engine_idle", True, True), ("snow", "engine_run_snow", True, True),
                                    ("ice", "engine_run_ice", True, True), ("drift", "drift", True, False),
                                    ("explosion", "explosion", False, False)]:
        srcs.append((name, comp(ids, "AudioSource", clip={"asset": "audio/" + clip}, loop=loop, playOnAwake=awake)))
    s = dict(srcs)
    return node(ids, "Engine", components=[c for _, c in srcs] + [comp(
        ids, "EngineAudio", idleSound=ref(s["idle"]), runningSoundSnow=ref(s["snow"]), runningSoundIce=ref(s["ice"]),
        drift=ref(s["drift"]), explosion=ref(s["explosion"]))])


def game_template(car_id, kind, stats):
    ids = Ids(1)
    root_id, visuals_id, explosive_id = ids(), ids(), ids()
    bike = kind == "rider"
    controller = comp(ids, "NiboCarController", collidableLayers=["Default", "Ground", "Obstacle", "Enemy"], **stats)
    sphere = node(ids, "Sphere", [0, 2, 0], tag="Player", layer="Player", components=[
        comp(ids, "Rigidbody", useGravity=False, constraints="FreezeRotation", interpolation="Extrapolate",
             collisionDetectionMode="ContinuousDynamic"),
        comp(ids, "SphereCollider", radius=2),
        comp(ids, "BoxCollider", size=[1.4 if bike else 2.4, 1.6, 4.2]),
        controller])
    parts, front, back, lean = model(ids, car_id, kind)
    # Ahead of the car's own colliders, so a fireball never touches its car.
    fire_point = node(ids, "FirePoint", [0, -1.0, 3.4])
    fx = car_effects(ids, 4.4, bike)
    container = node(ids, "Model", children=parts + [fire_point] + fx)
    blast = explosion_blast(ids)
    parts_root = node(ids, "Parts", children=explosion_parts(ids, car_id, parts, front + back) + blast)
    fields = {"carController": ref(controller), "vehicleContainer": ref(container), "firePoint": ref(fire_point),
              "wheelsFront": [ref(w) for w in front], "wheelsBack": [ref(w) for w in back]}
    for field, o in zip(["particlesSideFriction", "particlesSideCollision", "particlesLanding", "particlesDrifting",
                         "particlesBoost", "particlesInivisble"], fx):
        fields[field] = ref(o)
    if bike:
        fields["vehicleBody"] = ref(lean)
        fields["wheelsMaxTurnAngle"] = 28
    root = {"id": root_id, "name": "Nibo" + car_id, "components": [
        {"type": "NiboBikeVisuals" if bike else "NiboCarVisuals", "id": visuals_id, "fields": fields},
        {"type": "NiboCarExplosiveBody", "id": explosive_id,
         "fields": {"carController": ref(controller), "visuals": ref(container), "partsContainer": ref(parts_root),
                    "blastEffects": [ref(b["components"][0]) for b in blast]}}],
        "children": [sphere, container, parts_root, engine(ids)]}
    return scene(root)


def ui_template(car_id, kind):
    ids = Ids(1)
    root_id, comp_id = ids(), ids()
    parts, _, _, _ = model(ids, car_id, kind)
    # The shop's turntable looks at its centre: the car stands on it, a little smaller.
    container = node(ids, "Model", [0, 0.4, 0], scale=[0.85, 0.85, 0.85], children=parts)
    return scene({"id": root_id, "name": "Nibo%sUI" % car_id,
                  "components": [{"type": "NiboCarVisualUI", "id": comp_id, "fields": {"visual": ref(container)}}],
                  "children": [container]})


def menu_template(car_id, kind):
    ids = Ids(1)
    root_id, comp_id = ids(), ids()
    parts, _, _, _ = model(ids, car_id, kind)
    return scene({"id": root_id, "name": "Nibo%sMenu" % car_id,
                  "components": [{"type": "NiboCarVisualMainMenu", "id": comp_id}],
                  "children": [node(ids, "Model", children=parts)]})


def material(name, look):
    return {"format": "vexo-material/1", "name": name.replace("/", "_"), "shader": look.get("shader", "Standard"),
            "color": look["color"]}


def write(path, data):
    full = generated_assets.path(path + ".json")
    generated_assets.makedirs_for(full)
    with open(full, "w") as f:
        json.dump(generated_assets.stamp(data, generated_assets.tool_name(__file__)), f, ensure_ascii=False,
                  separators=(",", ":"))
        f.write("\n")


def main():
    for name, look in SHARED_MATERIALS.items():
        write("materials/cars/" + name, material("car_" + name, look))
    for name, look in effects.MATERIALS.items():
        write("materials/" + name, material(name, look))
    for car_id, kind, body, accent, stats in CARS:
        write("materials/cars/body_" + car_id, material("car_body_" + car_id, {"color": body}))
        write("materials/cars/accent_" + car_id, material("car_accent_" + car_id, {"color": accent}))
        write("prefabs/cars/nibo_" + car_id, game_template(car_id, kind, stats))
        write("prefabs/cars/nibo_%s_ui" % car_id, ui_template(car_id, kind))
        write("prefabs/cars/nibo_%s_menu" % car_id, menu_template(car_id, kind))
    for path, build in effects.PREFABS.items():
        write(path, build())
    print("%d cars, %d effect templates" % (len(CARS), len(effects.PREFABS)))


if __name__ == "__main__":
    main()
