"""Small builders shared by the stage tools: ids, meshes, placement."""
import math


class Ids:
    def __init__(self, start):
        self.next = start

    def __call__(self):
        self.next += 1
        return self.next


def mesh(ids, name, mesh_name, material, position, scale, euler=None, active=True):
    obj = {"id": ids(), "name": name, "transform": {"position": r3(position), "scale": r3(scale)},
           "components": [{"type": "MeshFilter", "id": ids(), "fields": {"mesh": {"asset": "mesh/" + mesh_name}}},
                          {"type": "MeshRenderer", "id": ids(), "fields": {"materials": [{"asset": material}]}}]}
    if euler:
        obj["transform"]["euler"] = r3(euler)
    if not active:
        obj["active"] = False
    return obj


# The car is a sphere of radius 2 riding with its centre 2 m above the road. An
# edge that is to hold it needs a collider face up to past that centre (a lower
# one meets the sphere below its middle and lifts it over). The drawn kerb stays
# low; the tall collider sits on the "Edge" layer, which only the car meets
# (shells and debris fly over it, the ground probes do not see it).
EDGE_HEIGHT = 3.2
EDGE_DEPTH = 1.5


def edge(ids, name, position, euler, length, outward, base=0.0):
    """An invisible wall on the Edge layer: its inner face at `position` (on the
    road's surface, `base` below it), `outward` +1 or -1 along its local x, as
    deep as EDGE_DEPTH and EDGE_HEIGHT tall above the road."""
    height = EDGE_HEIGHT + base
    return {"id": ids(), "name": name, "layer": "Edge",
            "transform": {"position": r3(position), "euler": r3(euler)},
            "components": [{"type": "BoxCollider", "id": ids(),
                            "fields": {"size": r3([EDGE_DEPTH, height, length]),
                                       "center": r3([outward * EDGE_DEPTH / 2, height / 2 - base, 0])}}]}


def edge_box(ids, name, center, size):
    """An invisible wall on the Edge layer with the given centre and size."""
    return {"id": ids(), "name": name, "layer": "Edge", "transform": {"position": r3(center)},
            "components": [{"type": "BoxCollider", "id": ids(), "fields": {"size": r3(size)}}]}


def cylinder_scale(diameter, height):
    """The built-in cylinder is one wide and two tall, centred on its origin."""
    return [diameter, height / 2, diameter]


def r3(v):
    return [round(float(x), 3) for x in v]


def forward(heading):
    h = math.radians(heading)
    return math.sin(h), math.cos(h)


def right_of(heading):
    """The ground direction to the driver's right."""
    fx, fz = forward(heading)
    return fz, -fx


def component(ids, kind, **fields):
    return {"type": kind, "id": ids(), "fields": fields}


def ref(obj_or_id):
    return {"ref": obj_or_id["id"] if isinstance(obj_or_id, dict) else obj_or_id}


def trigger_box(ids, size, center=(0, 0, 0)):
    return component(ids, "BoxCollider", isTrigger=True, size=r3(size), center=r3(center))


def sound(ids, clip, volume=0.8):
    """An audio source and the SFXObject that plays `clip` on it: (source, sfx)."""
    source = component(ids, "AudioSource", playOnAwake=False, volume=volume, spatialBlend=0.0)
    sfx = component(ids, "SFXObject", source=ref(source["id"]), clips=[{"asset": clip}])
    return source, sfx
