"""The tutorial stage's own interface: the instruction pages with their animated
demonstrations, the surface notice and the stage button that opens the pages again.

tools/stagegen/tutorial.py puts these objects into the Tutorial scene (the tutorial
manager points at them); `main()` writes the demonstration clips under assets/anim/tutorial/.

Each demonstration is a mock-up of the driving controls that a finger presses. Its clip
moves the finger and the little car and, at its key frames, calls the TutorialVideo
operations by name (PedalPressed/PedalUp, WheelPressed/WheelUp, SkillPressed/SkillUp,
OnHandDown/OnHandUp, StartDraft/EndDraft).
"""
import json
import os

from stage_ui import button, round_button, card, disabled
from vexo_ui import *

MOCK = "#0B1020"
ROAD = "#DDE8F3"
SKIN = "#FFE1C7"
TIP_TEXT = "#15203A"
CAR = "#FF5A5F"

# Pictures of the mock-up controls, idle and pressed (as on the driving page).
PEDAL = ("ui/pill", "ui/panel_small")
WHEEL = ("ui/ring", "ui/circle")
SKILL = ("ui/ring", "ui/circle")


def clip(length, curves, events, loop=True):
    return {"format": "vexo-clip/1", "length": length, "loop": loop, "curves": curves,
            "events": [{"time": t, "function": f} for t, f in events]}


def curve(path, prop, keys, interpolation="smooth"):
    return {"path": path, "property": prop, "keys": [list(k) for k in keys], "interpolation": interpolation}


def move(path, keys_xy, interpolation="smooth"):
    """Anchored-position curves from (time, x, y) keys."""
    return [curve(path, "RectTransform.anchoredPosition.x", [(t, x) for t, x, _ in keys_xy], interpolation),
            curve(path, "RectTransform.anchoredPosition.y", [(t, y) for t, _, y in keys_xy], interpolation)]


# --- the clips ---------------------------------------------------------------------------

def page_in_clip():
    """A page fades and grows in, then starts its demonstration."""
    return clip(0.35, [curve("", "CanvasGroup.alpha", [(0, 0), (0.3, 1)]),
                       curve("", "localScale.x", [(0, 0.92), (0.35, 1)]),
                       curve("", "localScale.y", [(0, 0.92), (0.35, 1)])],
                [(0.35, "PlayVideo")], loop=False)


def pedal_clip():
    """The finger holds the pedal and the car drives up the road."""
    return clip(3.2, move("Finger", [(0, 170, -150), (0.5, 110, -40), (2.3, 110, -40), (2.8, 170, -150), (3.2, 170, -150)])
                + move("Car", [(0, -80, -90), (0.6, -80, -90), (2.3, -80, 90), (3.2, -80, 90)]),
                [(0.55, "PedalPressed"), (2.3, "PedalUp")])


def wheel_clip():
    """The finger touches the wheel to the right, then to the left; wheel and car turn with it.
    The finger rides on the wheel's rim but stays upright (freezeFingerRotation)."""
    turn = [(0, 0), (0.5, 0), (1.0, -55), (1.8, -55), (2.2, 0), (2.7, 0), (3.2, 55), (4.0, 55), (4.4, 0), (4.8, 0)]
    return clip(4.8, [curve("Wheel", "localEulerAngles.z", turn), curve("Car", "localEulerAngles.z", turn)],
                [(0.45, "WheelPressed"), (2.2, "WheelUp"), (2.65, "WheelPressed"), (4.4, "WheelUp")])


def skill_clip():
    """The finger taps the skill button and the car dashes forward."""
    return clip(3.0, move("Finger", [(0, 170, -150), (0.5, 80, -50), (1.1, 80, -50), (1.5, 170, -150), (3.0, 170, -150)])
                + move("Car", [(0, -80, -90), (0.6, -80, -90), (1.2, -80, 90), (3.0, -80, 90)], "linear")
                + [curve("Car/Boost", "Graphic.color.a", [(0, 0), (0.6, 0), (0.65, 0.9), (1.3, 0.9), (1.6, 0), (3.0, 0)])],
                [(0.55, "SkillPressed"), (0.85, "SkillUp")])


def drift_clip():
    """Pedal held, the finger steers hard, the car slides round the bend throwing up snow."""
    return clip(4.0, [curve("Wheel", "localEulerAngles.z", [(0, 0), (0.6, 0), (1.0, -70), (2.6, -70), (3.0, 0), (4.0, 0)]),
                      curve("Car", "localEulerAngles.z", [(0, 0), (0.8, 0), (2.6, -150), (3.0, -180), (4.0, -180)])]
                + move("Car", [(0, -140, -100), (0.8, -140, -40), (1.7, -90, 75), (2.6, -25, 40), (3.0, -10, -20),
                               (4.0, -10, -20)]),
                [(0.2, "OnHandDown"), (0.3, "PedalPressed"), (0.6, "WheelPressed"), (1.0, "StartDraft"),
                 (2.6, "EndDraft"), (3.0, "WheelUp"), (3.2, "PedalUp"), (3.3, "OnHandUp")])


CLIPS = {"page_in": page_in_clip, "pedal": pedal_clip, "wheel": wheel_clip, "skill": skill_clip, "drift": drift_clip}


# --- the mock-up parts ---------------------------------------------------------------------

def mini_car(name="Car", pos=(-80, -90), extra=None):
    return obj(name, [rect((0.5, 0.5), pos, (52, 52)), image(CAR, "ui/car_top", preserveAspect=True)],
               extra or [], transform={"euler": [0, 0, 0]})


def road():
    return obj("Road", [rect((0.5, 0.5), (-80, 0), (96, 300)), image(ROAD, "ui/panel_small", sliced=True)], [
        obj("Lane", [rect((0.5, 0.5), (0, 0), (8, 260)), image("#B8C6D8")]),
    ])


def finger(fid, pos=(170, -150)):
    """The pointing hand; its pivot is the fingertip, so a position is the touch point."""
    return obj("Finger", [rect((0.5, 0.5), pos, (74, 74), pivot=(0.47, 0.97)),
                          disabled(image(SKIN, "ui/finger", cid=fid, preserveAspect=True))])


def mock_pedal(pid, pos):
    return obj("Pedal", [rect((0.5, 0.5), pos, (74, 104)), image(ACTION, PEDAL[0], sliced=True, cid=pid)], [
        obj("Chevron", [rect((0.5, 0.5), (0, 8), (36, 36)), image("#FFFFFF", "ui/arrow_right", preserveAspect=True)],
            transform={"euler": [0, 0, 90]}),
    ])


def mock_wheel(wid, pos, finger_obj=None):
    children = [obj("Heading", [rect((0.5, 1), (0, 4), (34, 34)), image(ACTION, "ui/arrow_right", preserveAspect=True)],
                    transform={"euler": [0, 0, 90]})]
    if finger_obj:
        children.append(finger_obj)
    return obj("Wheel", [rect((0.5, 0.5), pos, (140, 140)), image("#FFFFFFAA", WHEEL[0], cid=wid)], children,
               transform={"euler": [0, 0, 0]})


def mock_skill(sid, pos):
    return obj("Skill", [rect((0.5, 0.5), pos, (84, 84)), image(SECONDARY, SKILL[0], cid=sid)], [
        obj("Icon", [stretch((20, 20, 20, 20)), image("#FFFFFF", "ui/star", preserveAspect=True)]),
    ])


def draft_effect(eid):
    """Snow thrown up behind the sliding car."""
    return obj("Draft", [rect((0.5, 0.5), (0, -22), (10, 10)),
                         comp("UIParticles", eid, burstCount=0, rate=70, loop=True, duration=1, emitSize=[30, 8],
                              speedMin=40, speedMax=110, angleMin=230, angleMax=310, lifeMin=0.45, lifeMax=0.9,
                              sizeMin=9, sizeMax=18, gravity=0, drag=1.5, shrink=True, round=True,
                              colors=["#7FA6CFE6", "#A9C7E6E6", "#5E86B3CC"], raycastTarget=False)])


def demo(name, clip_name, parts, pedal=None, wheel=None, skill=None, finger_id=None, effect=None, freeze=False):
    """The mock-up panel with its TutorialVideo and the clip that plays it."""
    anim = IDS()
    fields = {"finger": {"ref": finger_id}, "video": {"ref": anim}, "freezeFingerRotation": freeze}
    for key, cid_, pics in (("pedal", pedal, PEDAL), ("wheel", wheel, WHEEL), ("skill", skill, SKILL)):
        if cid_ is not None:
            fields[key] = {"ref": cid_}
            fields["idle" + key.capitalize()] = {"asset": pics[0]}
            fields["pressed" + key.capitalize()] = {"asset": pics[1]}
    if effect is not None:
        fields["draftEffect"] = {"ref": effect}
    video = IDS()
    return obj(name, [rect((0.5, 0.5), (-215, -10), (400, 330)), image(MOCK, "ui/panel", sliced=True),
                      comp("Animation", anim, clip={"asset": "anim/tutorial/" + clip_name}, playAutomatically=False),
                      comp("TutorialVideo", video, **fields)], parts), video


def pedal_demo():
    f, p = IDS(), IDS()
    return demo("Demo", "pedal", [road(), mini_car(), mock_pedal(p, (110, -40)), finger(f)], pedal=p, finger_id=f)


def wheel_demo():
    f, w = IDS(), IDS()
    return demo("Demo", "wheel", [road(), mini_car(pos=(-80, 0)), mock_wheel(w, (90, -20), finger(f, (0, 70)))],
                wheel=w, finger_id=f, freeze=True)


def skill_demo():
    f, s, p = IDS(), IDS(), IDS()
    boost = obj("Boost", [rect((0.5, 0.5), (0, -34), (40, 60)), image("#43EFFF00", "ui/glow")])
    car = mini_car(extra=[boost])
    return demo("Demo", "skill", [road(), car, mock_pedal(p, (140, 80)), mock_skill(s, (80, -50)), finger(f)],
                pedal=p, skill=s, finger_id=f)


def drift_demo():
    f, w, p, e = IDS(), IDS(), IDS(), IDS()
    bend = obj("Bend", [rect((0.5, 0.5), (-80, 0), (210, 280)), image(ROAD, "ui/panel", sliced=True)])
    car = mini_car(pos=(-140, -100), extra=[draft_effect(e)])
    return demo("Demo", "drift", [bend, car, mock_pedal(p, (140, -90)), mock_wheel(w, (115, 65), finger(f, (0, 70)))],
                pedal=p, wheel=w, finger_id=f, effect=e, freeze=True)


PAGES = [
    (pedal_demo, "가속 페달", "Gas pedal",
     "오른쪽 아래의 가속 페달을 누르고 있으면 앞으로 달려요. 처음 누르면 출발해요.\n(키보드: ↑ 또는 W)",
     "Hold the gas pedal at the bottom right to drive forward. The first press starts the run.\n(Keyboard: up arrow or W)"),
    (wheel_demo, "방향 핸들", "Steering wheel",
     "왼쪽 아래의 원을 가고 싶은 쪽으로 누르세요. 차가 그 방향으로 돌아요.\n(키보드: ← → 또는 A D)",
     "Touch the circle at the bottom left on the side you want to go, and the car turns that way.\n"
     "(Keyboard: left/right or A/D)"),
    (skill_demo, "스킬 버튼", "Skill button",
     "둥근 스킬 버튼을 누르면 차의 스킬을 써요. 쓰고 나면 잠시 충전해야 해요.\n(키보드: Q, E)",
     "Tap a round skill button to use your car's skill. It needs a moment to recharge.\n(Keyboard: Q and E)"),
    (drift_demo, "드리프트", "Drifting",
     "페달을 누른 채 크게 꺾으면 미끄러지며 돌아요. 얼음 위에서는 더 많이 미끄러져요!",
     "Keep the pedal down and steer hard to slide round a bend. On ice you slide even more!"),
]


def page(index, builder, ko, en, dko, den):
    """One page: a card with the demonstration on the left, the words on the right and the next button."""
    last = index == len(PAGES) - 1
    demo_obj, video = builder()
    nxt, _ = button("NextButton", ACTION if last else SECONDARY, "출발!" if last else "다음",
                    "Let's go!" if last else "Next", (1, 0), (-150, 56), (230, 72), font_size=28,
                    icon_sprite="play" if last else "arrow_right")
    nxt["active"] = False
    next_image = cid(nxt, "Image")
    body = card("Card", (920, 520), (0, 0), [
        demo_obj,
        label("Step", "%d / %d" % (index + 1, len(PAGES)), size=20, color=TEXT_MUTED, font=FONT_TITLE,
              r=rect((0, 1), (34, -26), (120, 30), pivot=(0, 1)), align="MiddleLeft"),
        label("Title", "", ko, en, size=42, font=FONT_TITLE, align="MiddleLeft",
              r=rect((0.5, 1), (235, -70), (400, 56), pivot=(0.5, 1))),
        label("Text", "", dko, den, size=24, color=TEXT_MUTED, align="UpperLeft",
              r=rect((0.5, 1), (235, -150), (400, 220), pivot=(0.5, 1))),
        nxt,
    ])
    pid, anim = IDS(), IDS()
    return obj("Page%d" % index, [
        stretch(),
        comp("CanvasGroup", alpha=0),
        comp("Animation", anim, clip={"asset": "anim/tutorial/page_in"}, playAutomatically=False),
        comp("TutorialPage", pid, pageAnim={"ref": anim}, video={"ref": video}, nextButton={"ref": next_image}),
    ], [body], active=False), pid


def cid(o, type_name):
    for c in o["components"]:
        if c["type"] == type_name:
            return c["id"]
    raise KeyError(type_name + " on " + o["name"])


def tutorial_menu():
    """The pages over a dim block; authored closed (the tutorial manager opens it)."""
    block, block_obj = IDS(), IDS()
    pages, page_ids = [], []
    for i, (builder, ko, en, dko, den) in enumerate(PAGES):
        p, pid = page(i, builder, ko, en, dko, den)
        pages.append(p)
        page_ids.append(pid)
    menu = IDS()
    root = canvas_root("TutorialMenu", order=30, active=False, components=[
        comp("TutorialMenu", menu, page=[{"ref": p} for p in page_ids], block={"ref": block})],
        children=[obj("Block", [stretch(), image(SHADE, raycast=True, cid=block)], oid=block_obj)] + pages)
    for c in root["components"]:
        if c["type"] == "Canvas":
            c["enabled"] = False
    for c in root["components"]:
        if c["type"] == "TutorialMenu":
            c["fields"]["mCanvas"] = {"ref": cid(root, "Canvas")}
    return root, menu, block_obj


def surface_tip():
    """The ground's name and what it does, at the top of the screen."""
    name, des, tip, backing = IDS(), IDS(), IDS(), IDS()
    root = canvas_root("SurfaceTip", order=11, components=[
        comp("SurfaceTip", tip, surfaceTypeTMP={"ref": name}, surfaceDescptionTMP={"ref": des},
             background={"ref": backing})],
        children=[
            # A light pill behind the dark labels: they read over snow, ice and trees alike.
            obj("Backing", [rect((0.5, 1), (0, -16), (760, 104), pivot=(0.5, 1)),
                            image("#FFFFFFD0", "ui/pill", sliced=True, cid=backing)]),
            label("SurfaceName", "", "지형 타입 : 눈", "Surface Type : Snow", size=34, font=FONT_TITLE, color=TIP_TEXT,
                  r=rect((0.5, 1), (0, -26), (900, 44), pivot=(0.5, 1)), cid=name),
            label("SurfaceDescription", "", "(엑셀 버튼을 눌러 움직입니다)", "(Press the Gas Pedal button to move)", size=24,
                  color=TIP_TEXT, r=rect((0.5, 1), (0, -72), (900, 34), pivot=(0.5, 1)), cid=des),
        ])
    return root, tip


def stage_buttons(block):
    """The stage's own buttons: one that opens the pages again."""
    b, bid = round_button("HowToPlay", "book", PANEL_RAISED, (1, 1), (-144, -52), 76)
    b["components"].append(comp("TutorialButton", button={"ref": bid}, block={"ref": block}))
    root = canvas_root("TutorialButtons", order=13, children=[b])
    return root


def tutorial_ui():
    """The objects for the Tutorial scene and the ids the tutorial manager points at."""
    reset_ids(20000)
    menu_obj, menu, block = tutorial_menu()
    tip_obj, tip = surface_tip()
    buttons = stage_buttons(block)
    return [tip_obj, buttons, menu_obj], {"tutorialMenu": menu, "surfaceTip": tip, "buttonUI": buttons["id"]}


def write_clips():
    for name, make in CLIPS.items():
        path = os.path.join(ASSETS, "anim", "tutorial", name + ".json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(generated_assets.stamp(make(), TOOL), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, os.path.join(ASSETS, "..")))


def main():
    write_clips()


if __name__ == "__main__":
    main()
