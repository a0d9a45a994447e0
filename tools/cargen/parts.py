"""Scene-file building blocks for the car and effect templates (vexo-scene/1)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui-authoring"))
from vexo_ui import Ids  # noqa: E402,F401  ids unique inside one file, as the UI files have them


def r(v):
    """Rounds floats so the written files stay short and stable."""
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    if isinstance(v, float):
        v = round(v, 4)
        return int(v) if v == int(v) else v
    return v


def transform(pos=None, euler=None, scale=None):
    t = {}
    if pos is not None:
        t["position"] = r(list(pos))
    if euler is not None:
        t["euler"] = r(list(euler))
    if scale is not None:
        t["scale"] = r(list(scale))
    return t


def node(ids, name, pos=None, euler=None, scale=None, components=None, children=None, layer=None, tag=None, oid=None):
    o = {"id": oid if oid is not None else ids(), "name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    t = transform(pos, euler, scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(ids, type_, **fields):
    c = {"type": type_, "id": ids()}
    if fields:
        c["fields"] = fields
    return c


def mesh(ids, name, shape, material, pos, scale, euler=None, children=None):
    return node(ids, name, pos, euler, scale, [
        comp(ids, "MeshFilter", mesh={"asset": "mesh/" + shape}),
        comp(ids, "MeshRenderer", materials=[{"asset": material}]),
    ], children)


def ref(o):
    return {"ref": o["id"]}


def particles(ids, **fields):
    """A particle emitter with this game's defaults: off until played."""
    base = {"playOnAwake": False, "looping": True}
    base.update(fields)
    for k in ("startLifetime", "startSpeed", "startSize"):
        if isinstance(base.get(k), (list, tuple)):
            base[k] = {"min": r(base[k][0]), "max": r(base[k][1])}
    return comp(ids, "ParticleSystem", **base)


def fade(*colors):
    """Colour over life: the given colours evenly spread, alpha fading to 0."""
    n = len(colors)
    keys = [[c, r(i / max(1, n - 1))] for i, c in enumerate(colors)]
    return {"colorOverLifetimeEnabled": True,
            "colorOverLifetime": {"colorKeys": keys, "alphaKeys": [[1, 0], [0.8, 0.6], [0, 1]]}}


def shrink(end=0.2):
    return {"sizeOverLifetimeEnabled": True, "sizeOverLifetime": {"keys": [[0, 1, 0, 0], [1, end, 0, 0]]}}


def grow(end=2.0):
    return {"sizeOverLifetimeEnabled": True, "sizeOverLifetime": {"keys": [[0, 0.6, 0, 0], [1, end, 0, 0]]}}


def scene(*objects):
    return {"format": "vexo-scene/1", "objects": list(objects)}
