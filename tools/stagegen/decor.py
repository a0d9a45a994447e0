"""Things that move in the scenery and never touch the car: clouds drifting
round the stage, spinners on poles beside the road and turning beacons."""
import math

from shapes import component, cylinder_scale, mesh, ref


def cloud(ids, name, position, rng, center):
    puffs = [mesh(ids, "Puff", "sphere", "materials/stage/cloud", [dx, dy, dz], [sx, sx * 0.45, sx * 0.7])
             for dx, dy, dz, sx in ((0, 0, 0, 14), (8, 1, 2, 10), (-7, 0.5, -1, 9), (3, 2.5, -2, 8))]
    return {"id": ids(), "name": name, "transform": {"position": [round(v, 3) for v in position],
                                                     "scale": [round(rng.uniform(0.8, 1.5), 2)] * 3},
            "components": [component(ids, "SimpleCloud", center=ref(center))], "children": puffs}


def decor(course, ids, rng, floor, bounds):
    minx, maxx, minz, maxz = bounds
    cx, cz = (minx + maxx) / 2, (minz + maxz) / 2
    objs = []
    # Clouds ride a slowly turning ring out past the course (the pictures from above stay clear);
    # each keeps the anchor's heading, so they drift without spinning.
    anchor = {"id": ids(), "name": "CloudAnchor", "transform": {"position": [round(cx, 3), 0, round(cz, 3)]}}
    radius = max(maxx - minx, maxz - minz) / 2
    clouds = []
    for k in range(8):
        a = k / 8 * 2 * math.pi + rng.uniform(-0.3, 0.3)
        r = radius + rng.uniform(20, 80)
        clouds.append(cloud(ids, "Cloud%d" % k, [math.cos(a) * r, rng.uniform(38, 55), math.sin(a) * r], rng, anchor))
    ring = {"id": ids(), "name": "CloudRing", "transform": {"position": [round(cx, 3), 0, round(cz, 3)]},
            "components": [component(ids, "SimpleRotate", speed=1.5)], "children": clouds}
    objs += [anchor, ring]
    # Spinners on poles and a turning beacon beside the road, every few hundred metres.
    step = max(1, len(course.centre) // 6)
    for k, (x, z, y) in enumerate(course.centre[step::step]):
        side = 1 if k % 2 else -1
        px, pz = x + side * (course.width / 2 + 5), z
        if course.over_gap(px, pz, margin=6) or any((px - p[0]) ** 2 + (pz - p[2]) ** 2 < r * r for p, r in course.clear_zones):
            continue
        height = y + 4 - floor
        objs.append(mesh(ids, "Pole", "cylinder", "materials/stage/post", [px, floor + height / 2, pz], cylinder_scale(0.3, height)))
        if k % 3 == 2:
            lamp = {"id": ids(), "name": "Beacon", "transform": {"position": [round(px, 3), round(y + 4.2, 3), round(pz, 3)]},
                    "components": [component(ids, "SimpleRotation", rotationSpeed=120)],
                    "children": [mesh(ids, "BeaconBeam", "box", "materials/stage/key", [0, 0, 0], [3, 0.3, 0.3]),
                                 mesh(ids, "BeaconCap", "sphere", "materials/stage/kerb_red", [0, 0.3, 0], [0.6, 0.6, 0.6])]}
            objs.append(lamp)
        else:
            objs.append({"id": ids(), "name": "Spinner", "prefab": "prefabs/course/spinner",
                         "transform": {"position": [round(px, 3), round(y + 4.2, 3), round(pz, 3)]}})
    return objs
