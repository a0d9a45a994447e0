"""Projectile and skill effect templates: the fireball with its trail and burst,
the turret shell with its smoke trail and splash, and the blink flash."""
from parts import Ids, comp, fade, grow, mesh, node, particles, ref, scene, shrink

FIRE = ["#FFF3B0", "#FFB020", "#FF4A12", "#6B2A1E"]
SMOKE = ["#C9C2B8", "#6E6A66"]


def timed_effect(name, capacity, seconds, emitter, children=None):
    """A pooled particle effect that sends itself back after `seconds`."""
    ids = Ids(100)
    return scene(node(ids, name, components=[
        comp(ids, "Poolable", initialPoolCapacity=capacity),
        emitter(ids),
        comp(ids, "SelfDesctruction", time=seconds)], children=children))


def fireball_trail():
    # World-space flames left behind the ball; it follows the ball until its time is up.
    return timed_effect("FireballTrail", 4, 1.5, lambda ids: particles(
        ids, playOnAwake=True, simulationSpace="World", shape="Sphere", shapeRadius=0.45, rateOverTime=160,
        startLifetime=[0.2, 0.4], startSpeed=[0.2, 1.2], startSize=[0.7, 1.2], gravityModifier=-0.3,
        startColorMin=FIRE[0], startColorMax=FIRE[1], blend="Additive", maxParticles=200, **fade(*FIRE), **shrink(0.1)))


def fireball_burst():
    return timed_effect("FireballBurst", 4, 1.2, lambda ids: particles(
        ids, looping=False, duration=0.3, rateOverTime=0, bursts=[{"time": 0, "count": 40}], shape="Sphere",
        shapeRadius=0.4, startLifetime=[0.35, 0.7], startSpeed=[4, 11], startSize=[0.5, 1.1], gravityModifier=0.4,
        startColorMin=FIRE[0], startColorMax=FIRE[2], blend="Additive", **fade(*FIRE), **shrink(0.2)))


def projectile(name, ids, ball, capacity, radius, speed, trail, hits, life, tag=None, layer="Projectile"):
    """A pooled straight-flying projectile dragging `trail`, with its hit parts `hits`."""
    return scene(node(ids, name, tag=tag, layer=layer, oid=1, components=[
        comp(ids, "Poolable", initialPoolCapacity=capacity),
        comp(ids, "SphereCollider", radius=radius, isTrigger=True),
        comp(ids, "Rigidbody", isKinematic=True, useGravity=False),
        comp(ids, "LinearProjectile", acceleration=speed, startSpeed=speed),
        comp(ids, "ProjectileEffect", trailTemplate={"asset": trail}, followTransform=ref(ball))]
        + hits + [comp(ids, "SelfDesctruction", time=life)], children=[ball]))


def fireball():
    """The fireball skill's projectile: flies straight, damages what it hits, bursts."""
    ids = Ids(2)  # 1 is the root
    ball = mesh(ids, "Ball", "sphere", "materials/effects/fireball", [0, 0, 0], [1.3, 1.3, 1.3], children=[
        mesh(ids, "Core", "sphere", "materials/effects/fireball_core", [0, 0, 0.1], [0.7, 0.7, 0.7])])
    return projectile("Fireball", ids, ball, 3, 0.7, 90, "prefabs/effects/fireball_trail", [
        # A damager without a hit effect deals no damage: the sparks are its effect.
        comp(ids, "Damager", damage=2, collisionParticles={"asset": "prefabs/course/hit_spark"}),
        comp(ids, "ECollisionEffect", collisionParticles={"asset": "prefabs/effects/fireball_burst"})], 1.4,
        # The car's own shot: it never touches the car that fired it (which may
        # be ahead of its drawn model at speed), nor triggers or debris.
        layer="PlayerProjectile")


def shell_trail():
    return timed_effect("ShellTrail", 8, 3.1, lambda ids: particles(
        ids, playOnAwake=True, simulationSpace="World", shape="Sphere", shapeRadius=0.15, rateOverTime=40,
        startLifetime=[0.4, 0.7], startSpeed=[0.1, 0.5], startSize=[0.3, 0.5], gravityModifier=-0.1,
        startColorMin=SMOKE[0], startColorMax="#FFD08A", maxParticles=120, **fade("#FFD08A", *SMOKE), **grow(2.2)))


def shell_splash():
    # A puff of smoke and dark grit thrown up where a shell lands.
    return timed_effect("ShellSplash", 8, 1.4, lambda ids: particles(
        ids, looping=False, duration=0.3, rateOverTime=0, bursts=[{"time": 0, "count": 26}], shape="Sphere",
        shapeRadius=0.3, startLifetime=[0.5, 1.0], startSpeed=[2, 6], startSize=[0.4, 0.9], gravityModifier=0.6,
        startColorMin="#4A4440", startColorMax=SMOKE[0], **fade(SMOKE[0], "#4A4440"), **grow(1.8)))


def turret_shell():
    """The turrets' shell: blows up the car, damages targets, smokes and splashes."""
    ids = Ids(2)  # 1 is the root
    ball = mesh(ids, "Ball", "sphere", "materials/course/shell", [0, 0, 0], [0.5, 0.5, 0.5])
    return projectile("TurretShell", ids, ball, 8, 0.3, 16, "prefabs/effects/shell_trail", [
        comp(ids, "Damager", damage=1, collisionParticles={"asset": "prefabs/course/hit_spark"}),
        comp(ids, "ESplashDamager", collisionParticles={"asset": "prefabs/effects/shell_splash"}),
        comp(ids, "BombOnHit")], 3, tag="Obstacle")


def blink_flash():
    # Played where the car leaves and where it comes out: a burst of saturated
    # cyan to blue sparks (ordinary alpha, so it shows on snow) round a short bright core.
    def emitter(ids):
        return particles(
            ids, looping=False, duration=0.2, rateOverTime=0, bursts=[{"time": 0, "count": 48}], shape="Sphere",
            shapeRadius=1.4, startLifetime=[0.3, 0.6], startSpeed=[2, 6], startSize=[0.45, 0.9], gravityModifier=-0.2,
            startColorMin="#7DF0FF", startColorMax="#1E90FF", **fade("#B8FAFF", "#1EA7FF", "#2B3BD6"), **shrink(0))
    core = node(Ids(200), "Core", components=[particles(
        Ids(300), looping=False, duration=0.1, rateOverTime=0, bursts=[{"time": 0, "count": 3}], shape="Sphere",
        shapeRadius=0.2, startLifetime=[0.12, 0.18], startSpeed=[0, 0.2], startSize=[4, 5.5], playOnAwake=False,
        startColorMin="#E8FDFF", startColorMax="#7DF0FF", **fade("#FFFFFF", "#3FC8FF"), **grow(1.3))])
    return timed_effect("BlinkFlash", 4, 1.0, emitter, children=[core])


PREFABS = {
    "prefabs/effects/fireball": fireball,
    "prefabs/effects/fireball_trail": fireball_trail,
    "prefabs/effects/fireball_burst": fireball_burst,
    "prefabs/effects/shell_trail": shell_trail,
    "prefabs/effects/shell_splash": shell_splash,
    "prefabs/effects/blink_flash": blink_flash,
    "prefabs/course/turret_shell": turret_shell,
}

MATERIALS = {
    "effects/fireball": {"shader": "Unlit", "color": "#FF7A1A"},
    "effects/fireball_core": {"shader": "Unlit", "color": "#FFE27A"},
}
