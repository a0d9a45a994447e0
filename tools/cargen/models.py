"""The car models, built from the engine's primitive meshes.

A model's origin is the centre of the car's physics sphere (radius 2), so the
road is at y = -2 and +z is the front. Each builder returns the model's parts
as a list of objects and the wheels, front and back, as objects whose local
rotation the visuals set (the tyre meshes sit below them)."""
from parts import mesh, node

M = "materials/cars/"
GROUND = -2.0


def wheel(ids, name, x, z, radius=0.45, width=0.8, hub=M + "hub"):
    side = 1 if x > 0 else -1 if x < 0 else 0
    face = side * (width / 2 + 0.02)
    parts = [mesh(ids, "Tyre", "cylinder", M + "wheel", [0, 0, 0], [radius * 2, width / 2, radius * 2], euler=[0, 0, 90])]
    for s_ in ([side] if side else [-1, 1]):
        f = face if side else s_ * (width / 2 + 0.02)
        parts.append(mesh(ids, "Hub", "cylinder", hub, [f, 0, 0], [radius * 1.1, 0.03, radius * 1.1], euler=[0, 0, 90]))
        # A bolt off the centre makes the spin readable.
        parts.append(mesh(ids, "Bolt", "box", M + "trim", [f + s_ * 0.03, radius * 0.3, 0], [0.05, radius * 0.25, radius * 0.25]))
    return node(ids, name, [x, GROUND + radius, z], children=parts)


def four_wheels(ids, track, front_z, back_z, radius=0.45, back_radius=None, width=0.8):
    back_radius = back_radius or radius
    front = [wheel(ids, "WheelFL", -track, front_z, radius, width), wheel(ids, "WheelFR", track, front_z, radius, width)]
    back = [wheel(ids, "WheelBL", -track, back_z, back_radius, width), wheel(ids, "WheelBR", track, back_z, back_radius, width)]
    return front, back


def eyes(ids, z, y, spread, size=0.42, pupil=True):
    """Round headlights: the cars look ahead with them."""
    out = []
    for sx in (-1, 1):
        kids = [mesh(ids, "Pupil", "sphere", M + "pupil", [0, 0.05, 0.3], [0.5, 0.5, 0.5])] if pupil else []
        out.append(mesh(ids, "Eye", "sphere", M + "headlight", [sx * spread, y, z], [size, size, size * 0.7], children=kids))
    return out


def tail_lights(ids, z, y, spread, w=0.35):
    return [mesh(ids, "TailLight", "box", M + "taillight", [sx * spread, y, z], [w, 0.18, 0.08]) for sx in (-1, 1)]


def nibo(ids, body):
    """001: the round little starter hatch."""
    front, back = four_wheels(ids, 1.05, 1.3, -1.3)
    parts = [
        mesh(ids, "Body", "rounded_box", body, [0, -1.0, 0], [2.4, 0.95, 4.0]),
        mesh(ids, "Cabin", "rounded_box", M + "glass", [0, -0.2, -0.35], [1.9, 0.75, 2.0]),
        mesh(ids, "Roof", "rounded_box", body, [0, 0.22, -0.35], [2.0, 0.16, 2.1]),
        mesh(ids, "Bumper", "rounded_box", M + "trim", [0, -1.42, 2.0], [2.3, 0.3, 0.3]),
        mesh(ids, "BumperBack", "rounded_box", M + "trim", [0, -1.42, -2.0], [2.3, 0.3, 0.3]),
        mesh(ids, "Antenna", "cylinder", M + "trim", [0.6, 0.6, -1.1], [0.05, 0.35, 0.05]),
        mesh(ids, "AntennaBall", "sphere", M + "accent_001", [0.6, 0.98, -1.1], [0.2, 0.2, 0.2]),
    ] + eyes(ids, 1.95, -0.85, 0.62) + tail_lights(ids, -2.02, -0.8, 0.75)
    return parts, front, back


def sport(ids, body):
    """002: low, long and striped, with a rear wing."""
    front, back = four_wheels(ids, 1.1, 1.5, -1.45)
    parts = [
        mesh(ids, "Body", "rounded_box", body, [0, -1.15, -0.1], [2.5, 0.6, 4.4]),
        mesh(ids, "Nose", "wedge", body, [0, -1.25, 2.4], [2.3, 0.4, 0.6], euler=[0, 180, 0]),
        mesh(ids, "Cabin", "rounded_box", M + "glass", [0, -0.62, -0.5], [1.7, 0.5, 1.7]),
        mesh(ids, "Stripe", "box", M + "stripe", [0, -0.84, 0.6], [0.5, 0.02, 2.4]),
        mesh(ids, "Wing", "box", M + "accent_002", [0, -0.35, -2.15], [2.5, 0.1, 0.6]),
        mesh(ids, "WingPostL", "box", M + "trim", [-0.8, -0.62, -2.1], [0.12, 0.45, 0.2]),
        mesh(ids, "WingPostR", "box", M + "trim", [0.8, -0.62, -2.1], [0.12, 0.45, 0.2]),
    ] + eyes(ids, 2.05, -1.05, 0.7, size=0.36) + tail_lights(ids, -2.32, -1.1, 0.8)
    return parts, front, back


def ghost(ids, body):
    """003: a rounded pod with a glass dome and two tail fins."""
    front, back = four_wheels(ids, 1.05, 1.35, -1.35)
    parts = [
        mesh(ids, "Body", "rounded_box", body, [0, -1.05, 0], [2.4, 0.85, 4.2]),
        mesh(ids, "Dome", "sphere", M + "glass", [0, -0.45, -0.2], [1.8, 1.2, 2.3]),
        mesh(ids, "Halo", "torus", M + "accent_003", [0, 0.35, -0.2], [1.2, 1.2, 1.2]),
        mesh(ids, "FinL", "wedge", M + "accent_003", [-0.85, -0.3, -1.7], [0.12, 0.7, 0.9]),
        mesh(ids, "FinR", "wedge", M + "accent_003", [0.85, -0.3, -1.7], [0.12, 0.7, 0.9]),
        mesh(ids, "Skirt", "rounded_box", M + "accent_003", [0, -1.45, 0], [2.5, 0.15, 4.0]),
    ] + eyes(ids, 2.14, -0.95, 0.62, size=0.4) + tail_lights(ids, -2.12, -0.95, 0.7)
    return parts, front, back


def blaze(ids, body):
    """004: a muscle car with big back wheels, a hood scoop and twin exhausts."""
    front, back = four_wheels(ids, 1.1, 1.45, -1.35, radius=0.42, back_radius=0.58, width=0.9)
    parts = [
        mesh(ids, "Body", "rounded_box", body, [0, -1.05, 0], [2.5, 0.8, 4.5]),
        mesh(ids, "Cabin", "rounded_box", M + "glass", [0, -0.42, -0.7], [1.8, 0.6, 1.6]),
        mesh(ids, "Flame", "box", M + "accent_004", [0, -0.64, 1.2], [1.2, 0.02, 1.8]),
        mesh(ids, "FlameTip", "wedge", M + "accent_004", [0, -0.64, 2.2], [1.2, 0.02, 0.5], euler=[0, 180, 0]),
        mesh(ids, "Scoop", "wedge", M + "trim", [0, -0.5, 1.0], [0.8, 0.3, 0.8]),
        mesh(ids, "PipeL", "cylinder", M + "chrome", [-0.6, -1.45, -2.35], [0.24, 0.2, 0.24], euler=[90, 0, 0]),
        mesh(ids, "PipeR", "cylinder", M + "chrome", [0.6, -1.45, -2.35], [0.24, 0.2, 0.24], euler=[90, 0, 0]),
        mesh(ids, "Bumper", "rounded_box", M + "chrome", [0, -1.35, 2.25], [2.4, 0.25, 0.25]),
    ] + eyes(ids, 2.3, -0.95, 0.72, size=0.36) + tail_lights(ids, -2.27, -0.9, 0.8, w=0.5)
    return parts, front, back


def sprinter(ids, body):
    """005: an open racer: a slim nose, side pods, a driver's helmet and a big wing."""
    front, back = four_wheels(ids, 1.15, 1.6, -1.4, radius=0.48, width=0.9)
    parts = [
        mesh(ids, "Body", "rounded_box", body, [0, -1.2, -0.2], [1.4, 0.6, 4.2]),
        mesh(ids, "Nose", "wedge", body, [0, -1.3, 2.4], [1.2, 0.4, 1.2], euler=[0, 180, 0]),
        mesh(ids, "PodL", "rounded_box", M + "accent_005", [-0.95, -1.25, -0.3], [0.6, 0.45, 1.8]),
        mesh(ids, "PodR", "rounded_box", M + "accent_005", [0.95, -1.25, -0.3], [0.6, 0.45, 1.8]),
        mesh(ids, "FrontWing", "box", M + "accent_005", [0, -1.55, 2.9], [2.5, 0.08, 0.5]),
        mesh(ids, "Helmet", "sphere", M + "helmet", [0, -0.62, -0.4], [0.75, 0.75, 0.8]),
        mesh(ids, "Visor", "rounded_box", M + "glass", [0, -0.6, -0.08], [0.55, 0.22, 0.2]),
        mesh(ids, "Wing", "box", M + "accent_005", [0, -0.35, -2.3], [2.4, 0.12, 0.6]),
        mesh(ids, "WingPost", "box", M + "trim", [0, -0.75, -2.2], [0.14, 0.7, 0.3]),
    ] + eyes(ids, 2.0, -1.12, 0.4, size=0.3) + tail_lights(ids, -2.32, -1.1, 0.4)
    return parts, front, back


def hauler(ids, body):
    """006: a tall cab in front, a flatbed with a crate behind, chunky wheels."""
    front, back = four_wheels(ids, 1.15, 1.5, -1.4, radius=0.55, width=0.9)
    parts = [
        mesh(ids, "Chassis", "box", M + "trim", [0, -1.35, -0.1], [2.3, 0.3, 4.6]),
        mesh(ids, "Cab", "rounded_box", body, [0, -0.55, 1.25], [2.4, 1.6, 1.8]),
        mesh(ids, "Windscreen", "box", M + "glass", [0, -0.15, 2.16], [2.0, 0.6, 0.04]),
        mesh(ids, "Bed", "box", M + "accent_006", [0, -1.05, -1.15], [2.5, 0.3, 2.6]),
        mesh(ids, "Crate", "rounded_box", M + "crate", [0, -0.5, -1.2], [1.4, 0.9, 1.4]),
        mesh(ids, "Strap", "box", M + "trim", [0, -0.5, -1.2], [1.45, 0.92, 0.15]),
        mesh(ids, "Grille", "box", M + "chrome", [0, -1.05, 2.16], [1.2, 0.35, 0.06]),
        mesh(ids, "Bumper", "box", M + "chrome", [0, -1.35, 2.3], [2.5, 0.25, 0.25]),
        mesh(ids, "Beacon", "sphere", M + "accent_004", [0, 0.35, 1.25], [0.35, 0.3, 0.35]),
    ] + eyes(ids, 2.17, -0.75, 0.75, size=0.4) + tail_lights(ids, -2.47, -1.05, 0.9)
    return parts, front, back


def rider(ids, body):
    """007: the two-wheeler. Everything but the heading sits under the leaning
    body, pivoting on the road where the tyres touch it."""
    fw = wheel(ids, "WheelF", 0, 1.55, radius=0.6, width=0.35)
    bw = wheel(ids, "WheelB", 0, -1.45, radius=0.62, width=0.45)
    for w in (fw, bw):
        w["transform"]["position"][1] -= GROUND  # inside the body, which stands on the road
    lean = node(ids, "LeanBody", [0, GROUND, 0], children=[
        fw, bw,
        mesh(ids, "Frame", "rounded_box", body, [0, 1.05, 0], [0.55, 0.5, 2.6], euler=[-8, 0, 0]),
        mesh(ids, "Tank", "rounded_box", body, [0, 1.45, 0.55], [0.8, 0.5, 1.1]),
        mesh(ids, "Seat", "rounded_box", M + "trim", [0, 1.4, -0.6], [0.6, 0.2, 1.1]),
        mesh(ids, "Fork", "cylinder", M + "chrome", [0, 1.1, 1.35], [0.14, 0.5, 0.14], euler=[20, 0, 0]),
        mesh(ids, "Bars", "cylinder", M + "chrome", [0, 1.65, 1.15], [0.1, 0.5, 0.1], euler=[0, 0, 90]),
        mesh(ids, "Fender", "rounded_box", M + "accent_007", [0, 1.3, 1.6], [0.45, 0.12, 0.9]),
        mesh(ids, "Exhaust", "cylinder", M + "chrome", [0.35, 0.8, -0.9], [0.18, 0.6, 0.18], euler=[80, 0, 0]),
        mesh(ids, "Torso", "rounded_box", M + "accent_007", [0, 1.95, -0.35], [0.7, 0.85, 0.5], euler=[-25, 0, 0]),
        mesh(ids, "Helmet", "sphere", M + "helmet_007", [0, 2.55, -0.05], [0.6, 0.6, 0.65]),
        mesh(ids, "Visor", "rounded_box", M + "glass", [0, 2.58, 0.22], [0.46, 0.2, 0.16]),
        mesh(ids, "Eye", "sphere", M + "headlight", [0, 1.35, 2.0], [0.4, 0.4, 0.28],
             children=[mesh(ids, "Pupil", "sphere", M + "pupil", [0, 0.05, 0.3], [0.5, 0.5, 0.5])]),
        mesh(ids, "TailLight", "box", M + "taillight", [0, 1.3, -1.6], [0.3, 0.15, 0.08]),
    ])
    return [lean], [fw], [bw], lean


BUILDERS = {"nibo": nibo, "sport": sport, "ghost": ghost, "blaze": blaze, "sprinter": sprinter,
            "hauler": hauler, "rider": rider}
