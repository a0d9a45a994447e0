"""Course elements a stage piece list can lay down: switch plates and what they
wake, key and object-switch floors, portals, rotate floors, moving and
rotating platforms, a target worn down by a ram, the bomb vehicle and
destructible crates. Mixed into the stage tool's Course, whose walker state
(position, heading, width, sections, racing line) they use."""
from shapes import EDGE_DEPTH, EDGE_HEIGHT, component, cylinder_scale, edge_box, forward, mesh, r3, ref, right_of, sound, trigger_box

RESET = "ResetContainer"


def reset_container(ids):
    return {"type": RESET, "id": ids()}


def particles(ids, colour_min, colour_max, rate, box, looping=True, burst=0, speed=(0.8, 1.6), size=(0.15, 0.3)):
    fields = {"looping": looping, "playOnAwake": True, "duration": 1.0,
              "startLifetime": {"min": 0.6, "max": 1.0}, "startSpeed": {"min": speed[0], "max": speed[1]},
              "startSize": {"min": size[0], "max": size[1]}, "startColorMin": colour_min, "startColorMax": colour_max,
              "rateOverTime": rate, "shape": "Box", "shapeBoxSize": r3(box), "gravityModifier": -0.05}
    if burst:
        fields["bursts"] = [{"time": 0, "count": burst}]
    return component(ids, "ParticleSystem", **fields)


class ElementPieces:
    """Pieces that place course elements; `by` names what switches one on:
    "switch" (the last switch plate), "phase1"/"phase2" (the last target's
    health phases) or "death" (that target's death)."""

    # --- placement
    def at(self, ahead=0.0, offset=0.0, height=0.0):
        fx, fz = forward(self.heading)
        rx, rz = right_of(self.heading)
        return [self.x + fx * ahead + rx * offset, self.y + height, self.z + fz * ahead + rz * offset]

    def put(self, obj):
        self.sections[-1].append(obj)
        self.uses_course_elements = True
        return obj

    def switched_by(self, by, target_id):
        """Hands a SwitchTarget to whatever `by` names; False when it starts on."""
        if not by:
            return False
        if by not in self.triggers:
            raise ValueError("nothing named %r switches elements on before this piece" % by)
        self.triggers[by].append(ref(target_id))
        return True

    def plate(self, name, material, size, components, children=(), ahead=0.0, offset=0.0):
        ids = self.ids
        obj = {"id": ids(), "name": name, "layer": "Trigger",
               "transform": {"position": r3(self.at(ahead, offset)), "euler": r3([0, self.heading, 0])},
               "components": [trigger_box(ids, [size[0], 2, size[1]], [0, 1, 0])] + components,
               "children": [mesh(ids, name + "Plate", "box", material, [0, 0.03, 0], [size[0], 0.06, size[1]])]
               + list(children)}
        return self.put(obj)

    def line_to(self, length, step=5.0):
        fx, fz = forward(self.heading)
        n = max(1, int(length // step))
        for k in range(1, n + 1):
            t = k / n
            self.line.append((self.x + fx * length * t, self.y + 0.5, self.z + fz * length * t))

    def gap(self, length):
        """No road for `length` metres: something must bridge it."""
        self.line_to(length)
        self.gaps.append((self.x, self.z, length, self.heading))
        self.advance(length, self.heading)

    def deck(self, name, length, width, ahead, height=0.0, material=None, kerbs=False):
        """A drivable slab whose top is flush with the road, centred `ahead` of the walker."""
        ids = self.ids
        material = material or self.surface_material("snow")
        obj = {"id": ids(), "name": name, "layer": "Ground",
               "transform": {"position": r3(self.at(ahead, 0, height - 0.3)), "euler": r3([0, self.heading, 0])},
               "components": [component(ids, "BoxCollider", size=r3([width, 0.6, length])),
                              component(ids, "NiboCarSurface", surfaceData={"asset": "surfaces/snow"})],
               "children": [mesh(ids, name + "Mesh", "box", material, [0, 0, 0], [width, 0.6, length])]}
        if kerbs:
            for side in (-1, 1):
                # The drawn kerb is low; the edge behind its inner face holds the car.
                inner = side * (width / 2 - 0.5)
                obj["children"].append({"id": ids(), "name": "DeckKerb",
                                        "transform": {"position": r3([side * (width / 2 - 0.25), 0.6, 0])},
                                        "children": [mesh(ids, "DeckKerbMesh", "box", "materials/course/platform_edge",
                                                          [0, 0, 0], [0.5, 0.6, length])]})
                obj["children"].append(edge_box(ids, "DeckEdge", [inner + side * EDGE_DEPTH / 2, 0.3 + EDGE_HEIGHT / 2, 0],
                                                [EDGE_DEPTH, EDGE_HEIGHT, length]))
        return obj

    # --- floors
    def switchplate(self, ahead=0.0):
        """A switch plate across the line: it wakes every element placed after it with by="switch"."""
        ids = self.ids
        targets = []
        self.triggers["switch"] = targets
        button = mesh(self.ids, "Button", "cylinder", "materials/stage/switch", [0, 0.12, 0], cylinder_scale(2.4, 0.16))
        ring = mesh(self.ids, "Ring", "cylinder", "materials/stage/arrow", [0, 0.08, 0], cylinder_scale(3.2, 0.08))
        self.plate("SwitchPlate", "materials/course/platform", [self.width * 0.7, 3],
                   [component(ids, "SwitchObject", targets=targets), reset_container(ids)], [ring, button], ahead)

    def keyfloor(self, ahead=0.0):
        """A key plate on the line; the next keygap's sunken bridge rises when the key is taken."""
        ids = self.ids
        source, sfx = sound(ids, "audio/key")
        sparkle = particles(ids, "#FFE066", "#FFB000", 14, [4, 0.2, 2])
        spark_obj = {"id": ids(), "name": "KeySparkle", "transform": {"position": [0, 0.5, 0]},
                     "components": [sparkle, reset_container(ids)]}
        key = component(ids, "KeyFloor", keyParticle=ref(sparkle["id"]), toggleYPosition=0.0, sfxSource=ref(sfx["id"]))
        icon = [mesh(ids, "KeyRing", "cylinder", "materials/stage/key", [0, 0.1, -0.9], cylinder_scale(1.2, 0.12)),
                mesh(ids, "KeyShaft", "box", "materials/stage/key", [0, 0.1, 0.4], [0.35, 0.12, 2.0]),
                mesh(ids, "KeyTooth", "box", "materials/stage/key", [0.35, 0.1, 1.1], [0.5, 0.1, 0.3])]
        self.pending_key = key
        self.plate("KeyFloor", "materials/course/platform", [self.width * 0.6, 4],
                   [key, source, sfx, reset_container(ids)], icon + [spark_obj], ahead)

    def keygap(self, length, depth=7.0):
        """A gap whose bridge lies `depth` below the road until the last key plate is taken."""
        ids = self.ids
        key = self.pending_key
        if key is None:
            raise ValueError("a keygap needs a keyfloor before it")
        bridge = self.deck("KeyBridge", length + 0.4, self.width, length / 2, -depth,
                           material="materials/stage/key", kerbs=True)
        bridge["components"] += [component(ids, "ResetTransform"), reset_container(ids)]
        key["fields"]["visualsFloor"] = ref(bridge["id"])
        key["fields"]["toggleYPosition"] = depth
        self.pending_key = None
        self.put(bridge)
        self.gap(length)

    def objectfloor(self, gate_ahead):
        """A plate that, once, drops the gate `gate_ahead` metres on and plays a puff where it stood."""
        ids = self.ids
        gate = {"id": ids(), "name": "Gate", "layer": "Default",
                "transform": {"position": r3(self.at(gate_ahead, 0, 1.4)), "euler": r3([0, self.heading, 0])},
                "components": [component(ids, "BoxCollider", size=r3([self.width, 2.8, 0.8]))],
                "children": [mesh(ids, "GateBar%d" % k, "box", "materials/stage/gate" if k % 2 else "materials/course/warning",
                                  [-self.width / 2 + (k + 0.5) * self.width / 6, 0, 0], [self.width / 6 - 0.02, 2.8, 0.8])
                             for k in range(6)]}
        source, sfx = sound(ids, "audio/checkpoint")
        sfx["fields"]["playOnEnable"] = True
        puff = {"id": ids(), "name": "GatePuff", "active": False,
                "transform": {"position": r3(self.at(gate_ahead, 0, 1.0))},
                "components": [particles(ids, "#FFFFFF", "#FFD166", 0, [self.width, 2, 1], looping=False, burst=60,
                                         speed=(2, 5), size=(0.3, 0.6)),
                               component(ids, "SelfDisable", time=1.5), source, sfx]}
        floor = component(ids, "ObjectActiveFloor", startSwitchState=True, resetSwitch=True, switchOff=True,
                          activeObjects=[ref(puff)], deactiveObjects=[ref(gate)])
        icon = [mesh(ids, "GateIcon%d" % s, "box", "materials/stage/gate", [s * 1.2, 0.41, 0], [0.4, 0.8, 0.4]) for s in (-1, 1)]
        self.put(gate)
        self.put(puff)
        self.plate("ObjectFloor", "materials/course/platform", [self.width * 0.7, 3], [floor, reset_container(ids)], icon)

    def teleport(self, side, ahead, rise=0.0, turn=0.0):
        """A portal across the road's end: the car comes out `side`/`ahead`/`rise` away, at a landing
        pad whose rotate floor turns it by `turn` degrees onto the road that carries on from there."""
        ids = self.ids
        arrival_at = self.at(ahead, side, rise)
        arrival = {"id": ids(), "name": "PortalExit", "transform": {"position": r3([arrival_at[0], arrival_at[1] + 0.5, arrival_at[2]])}}
        source, sfx = sound(ids, "audio/teleport")
        swirl = particles(ids, "#C9A7FF", "#7B2FF7", 30, [self.width * 0.8, 3.5, 0.4])
        arch = [mesh(ids, "PortalPost%d" % s, "box", "materials/stage/portal", [s * (self.width / 2 + 0.2), 2.5, 1], [0.8, 5, 0.8])
                for s in (-1, 1)]
        arch.append(mesh(ids, "PortalTop", "box", "materials/stage/portal", [0, 5.2, 1], [self.width + 1.3, 0.6, 0.9]))
        arch.append({"id": ids(), "name": "PortalSwirl", "transform": {"position": [0, 2, 1]}, "components": [swirl]})
        portal = {"id": ids(), "name": "Portal", "layer": "Trigger",
                  "transform": {"position": r3(self.at()), "euler": r3([0, self.heading, 0])},
                  "components": [trigger_box(ids, [self.width, 4, 2], [0, 2, 1]),
                                 component(ids, "TeleportFloor", startSwitchState=True, resetSwitch=True,
                                           targetTransform=ref(arrival), portalParticle=ref(swirl["id"]),
                                           blinkEffect={"asset": "prefabs/course/teleport_blink"}, sfxSource=ref(sfx["id"])),
                                 source, sfx, reset_container(ids)],
                  "children": arch}
        self.put(portal)
        self.put(arrival)
        self.pools.add("prefabs/course/teleport_blink")
        # The road runs on a little behind the portal, so nothing is seen ending in the air.
        self.line.append(tuple(self.at(3, 0, 0.5)))
        self.straight_tiles(6)
        self.jumps.append(len(self.line) - 1)
        self.x, self.y, self.z = arrival_at
        self.centre.append((self.x, self.z, self.y))
        self.line.append((self.x, self.y + 0.5, self.z))
        self.landing(turn)

    def landing(self, turn):
        """A square pad under the walker; with a turn its rotate floor sets the car's new heading."""
        ids = self.ids
        w = self.width
        pad = self.deck("LandingPad", w, w, 0, material=self.surface_material("ice" if self.surface == "ice" else "snow"))
        # Drawn a little smaller than it holds: the roads on and off it meet its sides in a plane.
        pad["children"][0]["transform"]["scale"] = r3([w - 0.04, 0.6, w - 0.04])
        # Walls on the sides the car must not leave by.
        new_heading = self.heading + turn
        walls = [(0, w / 2 + 0.35, [w + 1.4, 1.4, 0.7])] if turn else []
        walls += [(-1, 0, [0.7, 1.4, w])] if turn > 0 else [(1, 0, [0.7, 1.4, w])] if turn < 0 else []
        for s, z, size in walls:
            pad["children"].append({"id": ids(), "name": "PadWall",
                                    "transform": {"position": r3([s * (w / 2 + 0.35), 1.0, z])},
                                    "children": [mesh(ids, "PadWallMesh", "box", self.material("kerb"), [0, 0, 0],
                                                      [size[0] - 0.04, size[1], size[2] - 0.04])]})
            # The edge behind the drawn wall: its inner face where the wall's is.
            deep = [EDGE_DEPTH if size[0] < size[2] else size[0], EDGE_HEIGHT, EDGE_DEPTH if size[2] < size[0] else size[2]]
            cx = s * (w / 2 + EDGE_DEPTH / 2)
            cz = (w / 2 + EDGE_DEPTH / 2) if z else 0
            pad["children"].append(edge_box(ids, "PadEdge", [cx, 0.3 + EDGE_HEIGHT / 2, cz], deep))
        self.put(pad)
        if turn:
            heading_obj = {"id": ids(), "name": "NewHeading", "transform": {"position": [0, 0, 0], "euler": r3([0, turn, 0])}}
            arrows = [mesh(ids, "TurnArrow%d" % k, "wedge", "materials/stage/gate", [0, 0.1, (k - 1) * 2.2],
                           [2.4, 0.1, 1.6]) for k in range(3)]
            arrow_group = {"id": ids(), "name": "TurnArrows", "transform": {"euler": r3([0, turn, 0])}, "children": arrows}
            rotate = {"id": ids(), "name": "RotateFloor", "layer": "Trigger",
                      "transform": {"position": r3(self.at(0, 0, 0)), "euler": r3([0, self.heading, 0])},
                      "components": [trigger_box(ids, [w * 0.9, 2, 2.0], [0, 1, 0]),
                                     component(ids, "ForceRotateFloor", startSwitchState=True, resetSwitch=True,
                                               forwardTransform=ref(heading_obj)),
                                     reset_container(ids)],
                      "children": [heading_obj, arrow_group]}
            self.put(rotate)
            self.heading = new_heading
        fx, fz = forward(self.heading)
        self.x += fx * w / 2
        self.z += fz * w / 2
        self.centre.append((self.x, self.z, self.y))
        self.line.append((self.x, self.y + 0.5, self.z))

    def rotatefloor(self, turn):
        """A hard corner: a square pad whose rotate floor snaps the car round by `turn` degrees."""
        w = self.width
        fx, fz = forward(self.heading)
        self.x += fx * w / 2
        self.z += fz * w / 2
        self.line.append((self.x, self.y + 0.5, self.z))
        self.landing(turn)

    # --- platforms
    def slidegap(self, length, side=1, by="switch"):
        """A gap; its bridge waits beside the road and slides in once switched on."""
        ids = self.ids
        shift = self.width + 4
        rx, rz = right_of(self.heading)
        bridge = self.deck("SlideBridge", length + 0.6, self.width, length / 2, material="materials/course/platform")
        bridge["transform"]["position"] = r3(self.at(length / 2, side * shift, -0.3))
        move = component(ids, "PlatformMovement", startSwitchState=not by, resetSwitch=True, allReset=True,
                         movmentType="AtOnce", speed=12, easeAmount=1,
                         localWaypoints=[r3([-rx * side * shift, 0, -rz * side * shift])])
        bridge["components"] += [move, reset_container(ids)]
        for s in (-1, 1):
            bridge["children"].append(mesh(ids, "BridgeEdge", "box", "materials/course/platform_edge",
                                           [s * (self.width / 2 - 0.21), 0.32, 0], [0.4, 0.06, length + 0.5]))
        self.switched_by(by, move["id"])
        self.put(bridge)
        self.gap(length)

    def ferry(self, length, deck=10.0, speed=5.0, wait=2.5):
        """A gap crossed on a shuttle: wait for it at the edge, ride it over, drive off."""
        ids = self.ids
        travel = length - deck
        fx, fz = forward(self.heading)
        boat = self.deck("Ferry", deck, self.width - 1, deck / 2, material="materials/course/platform", kerbs=True)
        boat["components"] += [component(ids, "PlatformMovement", startSwitchState=True, resetSwitch=True, allReset=True,
                                         movmentType="Array", speed=speed, waitTime=wait, easeAmount=1,
                                         localWaypoints=[[0, 0, 0], r3([fx * travel, 0, fz * travel])]),
                               reset_container(ids)]
        self.put(boat)
        start = self.at(deck / 2, 0, -0.3)
        end = self.at(deck / 2 + travel, 0, -0.3)
        # Wait a few metres short of the edge for the ferry to come in, then stop on it until it is over.
        self.holds.append({"at": max(0, len(self.line) - 2), "watch": ref(boat), "until": r3(start), "within": 0.3,
                           "ride": False})
        self.line.append(tuple(self.at(deck / 2, 0, 0.5)))
        self.holds.append({"at": len(self.line) - 1, "watch": ref(boat), "until": r3(end), "within": 0.3, "ride": True})
        self.line.append(tuple(self.at(deck / 2 + travel, 0, 0.5)))
        self.gaps.append((self.x, self.z, length, self.heading))
        self.advance(length, self.heading)

    def turntable(self, speed=40.0):
        """A spinning disc the width of the road; it turns whatever crosses it."""
        ids = self.ids
        w = self.width
        disc = {"id": ids(), "name": "Turntable", "layer": "Ground",
                "transform": {"position": r3(self.at(w / 2, 0, -0.3)), "euler": r3([0, self.heading, 0])},
                "components": [component(ids, "BoxCollider", size=r3([w, 0.6, w])),
                               component(ids, "NiboCarSurface", surfaceData={"asset": "surfaces/snow"}),
                               component(ids, "PlatformRotate", startSwitchState=True, resetSwitch=True, rotationSpeed=speed),
                               reset_container(ids)],
                "children": [mesh(ids, "Disc", "cylinder", "materials/course/turntable", [0, 0, 0], cylinder_scale(w, 0.6)),
                             mesh(ids, "Stripe", "box", "materials/course/platform_edge", [0, 0.31, 0], [w * 0.95, 0.03, 0.6]),
                             mesh(ids, "Stripe", "box", "materials/course/platform_edge", [0, 0.32, 0], [0.6, 0.03, w * 0.95])]}
        self.put(disc)
        self.put(mesh(ids, "TurntableHub", "cylinder", self.material("pillar"), self.at(w / 2, 0, -4.6), cylinder_scale(2.5, 8)))
        self.gap(w)

    def sweepgap(self, length, swing=28.0, speed=18.0, by=None):
        """A gap under a long deck that swings from side to side about its middle."""
        ids = self.ids
        fx, fz = forward(self.heading)
        span = length + 8
        arm = self.deck("SweepBridge", span, 9, length / 2, 0.02, material="materials/course/turntable")
        arm["components"] += [component(ids, "PlatformRotate", startSwitchState=not by, resetSwitch=True, rotationSpeed=speed,
                                        useFov=True, fov=swing, fovForward=r3([fx, 0, fz])),
                              reset_container(ids)]
        # Its top clears the road it overlaps at both ends (drawn only; the collider stays).
        arm["children"][0]["transform"]["position"] = [0, 0.025, 0]
        arm["children"].append(mesh(ids, "SweepStripe", "box", "materials/course/platform_edge", [0, 0.335, 0],
                                    [0.5, 0.03, span - 0.1]))
        self.switched_by(by, arm["components"][2]["id"])
        self.put(arm)
        self.put(mesh(ids, "SweepHub", "cylinder", self.material("pillar"), self.at(length / 2, 0, -4.6), cylinder_scale(2.5, 8)))
        self.gap(length)

    # --- things that are shot, rammed or blown up
    def ramtarget(self, side=1, ahead=0.0, health=3, by="switch"):
        """A target on a pad beside the road with a ram behind it: switched on, the ram's spikes
        hit it once each. Its health phases and its death switch on the pieces that follow."""
        ids = self.ids
        s = side * (self.width / 2 + 9)
        rx, rz = right_of(self.heading)
        self.put(self.deck("TargetPad", 10, 18, ahead, material=self.material("pillar")))
        self.sections[-1][-1]["transform"]["position"] = r3(self.at(ahead, s + side * 3, -0.3))
        self.clear_zones.append((self.at(ahead, s + side * 3), 14))
        phase1, phase2, death = [], [], []
        self.triggers.update({"phase1": phase1, "phase2": phase2, "death": death})
        target_id = ids()
        target = {"id": target_id, "name": "Target", "prefab": "prefabs/course/target",
                  "transform": {"position": r3(self.at(ahead, s)), "euler": r3([0, self.heading + 90 * side, 0])},
                  "overrides": {"Targetable": {"maxHealth": health}},
                  "components": [component(ids, "PhaseSwitch", targetable=ref(target_id), deathEvents=death,
                                           phaseArray=[{"targetHealth": health - 1, "targets": phase1},
                                                       {"targetHealth": health - 2, "targets": phase2}])]}
        self.put(target)
        shift = 7.5
        spikes = []
        for k in range(health):
            x = -side * (3.4 - 0.9 * k)
            spikes.append({"id": ids(), "name": "Spike%d" % k, "layer": "Projectile",
                           "transform": {"position": r3([x, 1.2, 0])},
                           "components": [component(ids, "SphereCollider", isTrigger=True, radius=0.4),
                                          component(ids, "Rigidbody", isKinematic=True, useGravity=False),
                                          component(ids, "Damager", damage=1, collisionParticles={"asset": "prefabs/course/hit_spark"}),
                                          reset_container(ids)],
                           "children": [mesh(ids, "SpikeMesh", "cone", "materials/course/hazard", [0, 0, 0], [0.5, 0.9, 0.5],
                                             euler=[0, 0, 90 * side])]})
        move = component(ids, "PlatformMovement", startSwitchState=not by, resetSwitch=True, allReset=True,
                         movmentType="AtOnce", speed=6, easeAmount=0,
                         localWaypoints=[r3([-rx * side * shift, 0, -rz * side * shift])])
        ram = {"id": ids(), "name": "Ram",
               "transform": {"position": r3(self.at(ahead, s + side * 6)), "euler": r3([0, self.heading, 0])},
               "components": [move, reset_container(ids)],
               "children": [mesh(ids, "RamBody", "box", "materials/course/turret_base", [0, 1.2, 0], [2.8, 1.6, 2.4]),
                            mesh(ids, "RamWheelL", "cylinder", "materials/course/wheel", [0, 0.4, -1.1], [0.8, 0.1, 0.8], euler=[90, 0, 0]),
                            mesh(ids, "RamWheelR", "cylinder", "materials/course/wheel", [0, 0.4, 1.1], [0.8, 0.1, 0.8], euler=[90, 0, 0])]
               + spikes}
        self.switched_by(by, move["id"])
        self.put(ram)

    def crates(self, offset, ahead=0.0, count=3):
        """Destructible crates beside the road: a shell that misses the car bursts them."""
        ids = self.ids
        for k in range(count):
            crate = {"id": ids(), "name": "Crate", "layer": "Enemy",
                     "transform": {"position": r3(self.at(ahead + k * 1.3, offset, 0.6)),
                                   "euler": r3([0, self.heading + 15 * k, 0])},
                     "components": [component(ids, "BoxCollider", size=[1.2, 1.2, 1.2]),
                                    component(ids, "Targetable", maxHealth=1),
                                    component(ids, "DestructibleObstacle", destructible={"asset": "prefabs/course/debris_cube"},
                                              destructibleScale=1.4),
                                    reset_container(ids)],
                     # Crates side by side may touch: each is drawn a centimetre above the last.
                     "children": [mesh(ids, "CrateMesh", "box", "materials/course/barrel", [0, 0.01 * k, 0], [1.2, 1.2, 1.2]),
                                  mesh(ids, "CrateBand", "box", "materials/course/warning", [0, 0.01 * k, 0], [1.25, 0.25, 1.25])]}
            self.put(crate)

    def bombvehicle(self, length=16, reach=18.0, speed=6.0):
        """A level crossing: a bomb vehicle loops across the road from one yard to the other and
        blows up on the bomb trigger in the far yard; it comes back a while later."""
        ids = self.ids
        mid = length / 2
        a, b = reach, 5.0
        loop = [[-a, 0, 0], [-a, 0, b * 0.8], [-a * 0.45, 0, b], [0, 0, b], [a * 0.45, 0, b], [a, 0, b * 0.8],
                [a, 0, 0], [a, 0, -b * 0.8], [a * 0.45, 0, -b], [0, 0, -b], [-a * 0.45, 0, -b], [-a, 0, -b * 0.8]]
        for side in (-1, 1):
            yard = self.deck("Yard", 14, reach - self.width / 2 + 6, mid, material=self.material("pillar"))
            yard["transform"]["position"] = r3(self.at(mid, side * (self.width / 2 + (reach - self.width / 2 + 6) / 2), -0.3))
            self.put(yard)
        self.put({"id": ids(), "name": "BombVehicle", "prefab": "prefabs/course/path_vehicle",
                  "transform": {"position": r3(self.at(mid)), "euler": r3([0, self.heading, 0])},
                  "overrides": {"PathCreator@Route": {"controlPoints": [r3(p) for p in loop]},
                                "PathFollower@Vehicle": {"speed": speed}}})
        self.clear_zones.append((self.at(mid), reach + 8))
        # The bomb trigger in the far yard, across the vehicle's way back.
        self.put({"id": ids(), "name": "BombTrigger", "prefab": "prefabs/course/bomb_trigger",
                  "transform": {"position": r3(self.at(mid, a)), "euler": r3([0, self.heading, 0])}})
        # The crossing itself: no kerbs, zebra stripes where the vehicle runs.
        self.straight_tiles(length, kerbs=False)
        for k in range(int(self.width // 2)):
            self.put(mesh(ids, "Zebra", "box", "materials/course/warning",
                          self.at(mid, -self.width / 2 + 1 + 2 * k, 0.035), [1.0, 0.02, 2 * b], euler=[0, self.heading, 0]))
        self.line_to(length)
        self.advance(length, self.heading)
