"""The stage's front end as one prefab (prefabs/stage/stage_ui) that every stage scene
instances: the driving page, the race clock with its crown and split banner, the wallet
panel with the gem fly-in, the win, game-over and pause screens, the stage music, and the
services a stage started on its own needs (texts, sound, dialogs, scene loading).

The level manager of the stage finds these parts by their roles; the scene only places
the prefab.
"""
import copy
import json
import os

import prefabs
from vexo_ui import *

DIM = "#0B1020CC"
GEM_ANIMATOR = 1900  # the wallet's gem display, which the win screen counts up
PILL_DARK = "#0B1020B3"
CROWN = "#FFFA77"
CONFETTI = [ACTION, GEM, SPANNER, CUBE, SUCCESS, "#FFFFFF", "#43EFFF"]


def disabled(c):
    """A component authored switched off."""
    c["enabled"] = False
    return c


def graft(builder, *args, **kwargs):
    """Objects from a prefab builder of prefabs.py, renumbered into this file's ids.

    Returns the objects and a map from the builder's ids to the new ones."""
    saved = IDS.next
    objs = builder(*args, **kwargs)
    IDS.next = saved
    mapping = {}

    def collect(o):
        mapping[o["id"]] = IDS()
        for c in o.get("components", []):
            mapping[c["id"]] = IDS()
        for ch in o.get("children", []):
            collect(ch)

    def renumber(v):
        if isinstance(v, dict):
            if set(v.keys()) == {"ref"}:
                return {"ref": mapping[v["ref"]]}
            out = {}
            for k, x in v.items():
                out[k] = mapping[x] if k == "id" else renumber(x)
            return out
        if isinstance(v, list):
            return [renumber(x) for x in v]
        return v

    objs = copy.deepcopy(objs)
    for o in objs:
        collect(o)
    return [renumber(o) for o in objs], mapping


def find(o, name):
    if o["name"] == name:
        return o
    for ch in o.get("children", []):
        hit = find(ch, name)
        if hit:
            return hit
    return None


def cid(o, type_name):
    for c in o["components"]:
        if c["type"] == type_name:
            return c["id"]
    raise KeyError(type_name + " on " + o["name"])


def place(o, anchor=(0.5, 0.5), pos=(0, 0), size=None, pivot=None):
    """Moves a grafted object's RectTransform."""
    for c in o["components"]:
        if c["type"] == "RectTransform":
            f = c["fields"]
            f["anchorMin"] = list(anchor)
            f["anchorMax"] = list(anchor)
            f["pivot"] = list(pivot if pivot is not None else anchor)
            f["anchoredPosition"] = list(pos)
            if size is not None:
                f["sizeDelta"] = list(size)
    return o


def button(name, color, ko, en, anchor=(0.5, 0.5), pos=(0, 0), size=(260, 72), font_size=30, icon_sprite=None):
    """A pill button of the visual language (prefabs.button) as a part of this file; returns (object, Button id)."""
    objs, _ = graft(prefabs.button, name, color, size[0], size[1], ko, en, font_size)
    b = place(objs[0], anchor, pos, size)
    if icon_sprite:
        b["children"].append(icon("Icon", icon_sprite, r=rect((0, 0.5), (20, 0), (size[1] * 0.5, size[1] * 0.5),
                                                           pivot=(0, 0.5))))
        find(b, "Label")["components"][0] = stretch((size[1] * 0.5, 0, 10, 0))
    return b, cid(b, "Button")


def round_button(name, sprite, color, anchor, pos, size=84):
    objs, _ = graft(prefabs.round_button, name, sprite, color, size)
    b = place(objs[0], anchor, pos, (size, size))
    for c in find(b, "Icon")["components"]:
        if c["type"] == "Image":
            c["fields"]["sprite"] = {"asset": "ui/" + sprite}
    return b, cid(b, "Button")


def card(name, size, pos=(0, 0), children=None, color=PANEL):
    objs, _ = graft(prefabs.panel)
    p = place(objs[0], (0.5, 0.5), pos, size)
    p["name"] = name
    for c in find(p, "Body")["components"]:
        if c["type"] == "Image":
            c["fields"]["color"] = color
    p["children"] += children or []
    return p


def counter(name, sprite, color, anchor, pos, size=(190, 56)):
    """A wallet counter (prefabs.counter); returns (object, icon Image id, count Text id)."""
    objs, _ = graft(prefabs.counter, name, sprite, color)
    c = place(objs[0], anchor, pos, size)
    return c, cid(find(c, "Icon"), "Image"), cid(find(c, "Count"), "Text")


# --- the parts -----------------------------------------------------------------------


def services():
    """What a stage started on its own needs; copies made when the title already made them remove themselves."""
    music_src, effect_src = IDS(), IDS()
    loading = IDS()
    return [
        obj("LocalizationManager", [comp("LocalizationManager")]),
        obj("SoundManager", [
            comp("AudioSource", music_src, loop=True, playOnAwake=False,
                 outputAudioMixerGroup={"asset": "audio/main_mixer#Music"}),
            comp("AudioSource", effect_src, playOnAwake=False,
                 outputAudioMixerGroup={"asset": "audio/main_mixer#Effects"}),
            comp("SoundManager", masterMixer={"asset": "audio/main_mixer"},
                 audioSources=[{"ref": music_src}, {"ref": effect_src}]),
        ]),
        instance("prefabs/ui/dialog_system", "Dialogs"),
        instance("prefabs/ui/loading_screen", "LoadingScreen", oid=loading, active=False),
        obj("SceneLoader", [comp("SceneLoader", loadingScreen={"ref": loading})]),
        # The stage's camera keeps a 16:9 picture with black bars, as the menus' does.
        obj("Letterbox", [comp("FixResolution")]),
        obj("StageMusic", [comp("BGMPlayer", sceneBGM={"asset": "audio/music_stage"}, bgmVolum=0.8,
                                fadeInDuration=1, fadeOutDurtaion=1, replayBgmAdClosed=True),
                           comp("BGMStageMusic")]),
    ]


def clock():
    """The race clock at the top centre on a dark pill (readable over any course), with the crown of the
    grade held so far, and the split banner under it."""
    time_text, crown_img, banner_text = IDS(), IDS(), IDS()
    panel = obj("ClockPanel", [rect((0.5, 1), (0, -12), (330, 68), pivot=(0.5, 1)),
                               image(PILL_DARK, "ui/pill", sliced=True)], [
        icon("ClockIcon", "clock", "#FFFFFF", r=rect((0, 0.5), (14, 0), (40, 40), pivot=(0, 0.5))),
        label("Time", "00:00:00", size=40, font=FONT_TITLE, cid=time_text, r=stretch((58, 0, 64, 0))),
        obj("Crown", [rect((1, 0.5), (-14, 2), (46, 46), pivot=(1, 0.5)),
                      image(VexoCrown(0), "ui/crown", cid=crown_img, preserveAspect=True)]),
    ])
    lo, ro, banner_id = IDS(), IDS(), IDS()
    banner = obj("SplitBanner", [rect((0.5, 1), (0, -92), (560, 60), pivot=(0.5, 1)),
                                 comp("CanvasGroup", alpha=0, blocksRaycasts=False),
                                 comp("DisplayLapTime", timeTMP={"ref": banner_text},
                                      leftLine={"ref": lo}, rightLine={"ref": ro})], [
        obj("Back", [stretch((120, 0, 120, 0)), image("#0B102099", "ui/pill", sliced=True)]),
        label("Caption", "", "구간 기록", "Split", size=18, color=TEXT_MUTED,
              r=rect((0.5, 1), (0, -2), (200, 22), pivot=(0.5, 1))),
        label("SplitTime", "00:00:00", size=28, font=FONT_TITLE, cid=banner_text, r=stretch((120, 0, 120, 12))),
        # Lines are moved in x by the banner, so they point at their objects.
        obj("LeftLine", [rect((0.5, 0.5), (-220, -27), (150, 3)), image("#FFFFFFCC")], oid=lo),
        obj("RightLine", [rect((0.5, 0.5), (220, -27), (150, 3)), image("#FFFFFFCC")], oid=ro),
    ], oid=banner_id)
    # The clock hands each checkpoint's time (and its difference to the best) to the banner.
    return canvas_root("Clock", order=10, components=[
        comp("Timer", timerTMP={"ref": time_text}, crown={"ref": crown_img}, displayLapTime={"ref": banner_id})],
        children=[panel, banner])


def VexoCrown(grade):
    return ["#43EFFF", "#FFFA77", "#ECECEC", "#E7B39C"][grade]


def wallet():
    """Spanners and gems at the top left; the panel slides up out of view while racing."""
    panel_rt = IDS()
    spanner, _, spanner_count = counter("Spanners", "spanner", SPANNER, (0, 1), (18, -12), (230, 56))
    countdown = IDS()
    spanner["children"].append(label("Countdown", "", size=18, color=TEXT_MUTED, align="MiddleLeft", cid=countdown,
                                     r=stretch((64, 0, 80, 0))))
    gem, gem_icon, gem_count = counter("Gems", "gem", GEM, (0, 1), (262, -12), (200, 56))
    flying, spanner_c, gem_c = IDS(), IDS(), GEM_ANIMATOR
    # Above the result screens: the gems fly into it while they are shown.
    return canvas_root("Wallet", order=24, components=[
        comp("Spanner", spanner_c, spannerAmountTMP={"ref": spanner_count}, restoreCountdownTMP={"ref": countdown}),
        comp("GemAnimator", GEM_ANIMATOR, gemAmountTMP={"ref": gem_count}, gemIcon={"ref": gem_icon},
             gemTemplate={"asset": "prefabs/stage/flying_gem"},
             burstTemplate={"asset": "prefabs/stage/gem_burst"}, gemContainer={"ref": flying},
             spread=60, gemMinScale=0.7, gemMaxScale=1.1, animationMinDuration=0.35, animationMaxDuration=0.6,
             spawnSound={"asset": "audio/gem_spawn"},
             earnSound=[{"asset": "audio/gem_arrive_1"}, {"asset": "audio/gem_arrive_2"},
                        {"asset": "audio/gem_arrive_3"}]),
        comp("CurrencyInGame", spanner={"ref": spanner_c}, gem={"ref": gem_c}, mPanel={"ref": panel_rt}),
    ], children=[
        obj("Panel", [{"type": "RectTransform", "id": IDS(), "fields": {
            "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0]}}, comp("TweenMove", panel_rt)], [spanner, gem]),
        obj("FlyingGems", [{"type": "RectTransform", "id": flying, "fields": {
            "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0]}}]),
    ])


def skill_button(name, slot, pos):
    icon_img, border, cool, panel_img = IDS(), IDS(), IDS(), IDS()
    return obj(name, [
        rect((1, 0), pos, (112, 112), pivot=(0.5, 0.5)),
        image(PANEL_RAISED + "E6", "ui/circle", raycast=True, cid=panel_img),
        comp("SkillInputUI", icon={"ref": icon_img}, border={"ref": border}, cooltime={"ref": cool},
             borderIdle={"asset": "ui/ring"}, borderPressed={"asset": "ui/circle"}),
        comp("SkillCastButton", slot=slot, castKey="Q" if slot == 1 else "E"),
    ], [
        obj("Icon", [stretch((26, 26, 26, 26)), disabled(image("#FFFFFF", "ui/star", cid=icon_img, preserveAspect=True))]),
        obj("Border", [stretch((-4, -4, -4, -4)), image(SECONDARY, "ui/ring", cid=border)]),
        obj("Cooltime", [stretch((4, 4, 4, 4)), image("#000000AA", "ui/circle", cid=cool, type="Filled",
                                                     fillMethod="Radial360", fillOrigin=2, fillAmount=0)]),
        obj("KeyBadge", [rect((1, 1), (-6, -6), (30, 30)), image(PANEL, "ui/circle")], [
            label("Key", "Q" if slot == 1 else "E", size=16, font=FONT_TITLE, color=TEXT_MUTED)]),
    ])


def driving_page():
    """Wheel bottom left, pedal bottom right with the two skill buttons beside it, speed at the bottom centre,
    a pause button at the top right."""
    page, page_canvas = IDS(), IDS()
    wheel_area, wheel, wheel_img = IDS(), IDS(), IDS()
    pedal, hint, speed_text, speed_panel = IDS(), IDS(), IDS(), IDS()
    skill1, skill2 = IDS(), IDS()
    pause_btn, pause_id = round_button("PauseButton", "pause", PANEL_RAISED, (1, 1), (-54, -52), 76)
    pause_btn["components"].append(comp("StagePauseButton", button={"ref": pause_id}))
    s1 = skill_button("Skill1", 1, (-300, 110))
    s2 = skill_button("Skill2", 2, (-300, 256))
    s1["components"][0]["id"] = skill1
    s2["components"][0]["id"] = skill2
    chevron = lambda name, y, alpha: obj(name, [rect((0.5, 0.5), (0, y), (60, 60)),
                                              image("#FFFFFF" + alpha, "ui/arrow_right", preserveAspect=True),
                                              ], )
    up_chevrons = [chevron("Up1", 30, "FF"), chevron("Up2", -2, "99")]
    for ch in up_chevrons:
        ch["transform"] = {"euler": [0, 0, 90]}
    return obj("DrivingPage", [
        {"type": "RectTransform", "id": IDS()},
        comp("Canvas", page_canvas, renderMode="ScreenSpaceOverlay", sortingOrder=12),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("NiboCarMobileInput", page, mCanvas={"ref": page_canvas}, steeringWheel={"ref": wheel},
             steeringWheelTouchArea={"ref": wheel_area}, gasPedal={"ref": pedal},
             skillPanel_1={"ref": skill1}, skillPanel_2={"ref": skill2}, arrowToPadel={"ref": hint},
             steeringWheelIdleSprite={"asset": "ui/ring"}, steeringWheelTouchedSprite={"asset": "ui/circle"},
             gasPedalIdleSprite={"asset": "ui/pill"}, gasPedalTouchedSprite={"asset": "ui/panel_small"},
             steeringArrowTemplates={"asset": "prefabs/stage/steering_arrow"}, speedPanel={"ref": speed_panel}),
        comp("NiboStageControls", page={"ref": page}),
    ], [
        obj("WheelArea", [{"type": "RectTransform", "id": wheel_area, "fields": {
            "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "anchoredPosition": [190, 190],
            "sizeDelta": [300, 300]}}, image("#0B102030", "ui/circle", raycast=True)], [
            obj("Wheel", [{"type": "RectTransform", "id": wheel, "fields": {
                "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "sizeDelta": [220, 220]}}], [
                obj("WheelRing", [stretch(), image("#FFFFFF55", "ui/ring", cid=wheel_img)]),
                obj("Heading", [rect((0.5, 1), (0, 6), (56, 56)),
                                image(ACTION, "ui/arrow_right", preserveAspect=True)],
                    transform={"euler": [0, 0, 90]}),
                obj("Hub", [rect((0.5, 0.5), (0, 0), (46, 46)), image("#FFFFFF66", "ui/circle")]),
            ]),
            # A faint dark disc and a dark pill: the wheel sits over bright snow and ice as often as over dark road.
            obj("CaptionBack", [rect((0.5, 0), (0, -24), (96, 28)), image(PILL_DARK, "ui/pill", sliced=True)], [
                label("Caption", "", "방향", "Steer", size=18, color=TEXT, r=stretch())]),
        ]),
        obj("Pedal", [{"type": "RectTransform", "id": pedal, "fields": {
            "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-48, 44],
            "sizeDelta": [150, 210]}}, image(ACTION, "ui/pill", sliced=True, raycast=True)], up_chevrons + [
            label("Caption", "", "가속", "Gas", size=24, font=FONT_TITLE, r=rect((0.5, 0), (0, 34), (140, 34))),
        ]),
        obj("PedalHint", [rect((1, 0), (-123, 262), (240, 110), pivot=(0.5, 0)),
                          image("#00000000", cid=hint)], [
            obj("Back", [rect((0.5, 1), (0, 0), (200, 40), pivot=(0.5, 1)), image(PILL_DARK, "ui/pill", sliced=True)]),
            label("Text", "", "눌러서 출발", "Hold to go", size=22, font=FONT_TITLE,
                  r=rect((0.5, 1), (0, 0), (240, 40), pivot=(0.5, 1))),
            obj("Arrow", [rect((0.5, 0), (0, 30), (52, 52)),
                          image(ACTION, "ui/arrow_right", preserveAspect=True)], transform={"euler": [0, 0, -90]}),
        ]),
        s1, s2,
        obj("Speed", [rect((0.5, 0), (0, 18), (250, 72), pivot=(0.5, 0)), image(PILL_DARK, "ui/pill", sliced=True)], [
            obj("SpeedText", [stretch((16, 0, 16, 0)),
                              text("0<size=20>km/h</size>", 44, TEXT, "MiddleCenter", FONT_TITLE, cid=speed_text),
                              comp("SpeedPanel", speed_panel, speedTMP={"ref": speed_text})]),
        ]),
        pause_btn,
    ])


def win_screen():
    fade, top, crown, record, buttons, confetti = IDS(), IDS(), IDS(), IDS(), IDS(), IDS()
    reward_group, reward_text, gem_start = IDS(), IDS(), IDS()
    crown_row, cube_row = IDS(), IDS()
    lights = [IDS(), IDS()]
    retry, retry_id = button("Retry", SECONDARY, "다시 하기", "Retry", (0.5, 0), (-150, 70), (260, 76),
                             icon_sprite="retry")
    menu, menu_id = button("Menu", ACTION, "메뉴로", "Menu", (0.5, 0), (150, 70), (260, 76), icon_sprite="home")
    reward_line = obj("RewardLine", [
        rect((0.5, 0.5), (0, -84), (560, 64)),
        comp("CanvasGroup", reward_group, alpha=0, blocksRaycasts=False)], [
        obj("Back", [stretch(), image(PILL_DARK, "ui/pill", sliced=True)]),
        label("RewardText", "", size=30, font=FONT_TITLE, cid=reward_text, r=stretch((34, 0, 84, 0))),
        obj("GemStart", [rect((1, 0.5), (-22, 0), (48, 48), pivot=(1, 0.5)),
                         image(GEM, "ui/gem", cid=gem_start, preserveAspect=True)]),
    ])

    def reward_row(name, y, oid):
        # Hidden until its reward line has faded: then the reward stays listed here.
        return obj(name, [rect((0.5, 0.5), (0, y), (400, 46)), image(PILL_DARK, "ui/pill", sliced=True)], [
            label("Text", "", size=24, font=FONT_TITLE, r=stretch((22, 0, 58, 0))),
            icon("Gem", "gem", GEM, r=rect((1, 0.5), (-14, 0), (32, 32), pivot=(1, 0.5))),
        ], oid=oid, active=False)

    rewards = obj("Rewards", [rect((0.5, 0.5), (350, -30), (400, 150))], [
        label("Caption", "", "받은 보석", "Gems earned", size=20, color=TEXT_MUTED,
              r=rect((0.5, 1), (0, 0), (400, 28), pivot=(0.5, 1))),
        reward_row("CrownReward", 20, crown_row),
        reward_row("CubeReward", -36, cube_row),
    ])
    banner = obj("TopBackground", [rect((0.5, 0.5), (0, 148), (1280, 250)),
                                   image(PANEL + "F2", cid=top)], [
        obj("Stripe", [rect((0.5, 0), (0, 0), (1280, 6), pivot=(0.5, 0)), image(ACTION)]),
        obj("Light1", [rect((0.5, 0.5), (-400, -20), (420, 420)), image("#FFF6B070", "ui/glow", cid=lights[0])]),
        obj("Light2", [rect((0.5, 0.5), (-400, -20), (220, 220)), image("#FFFFFF80", "ui/glow", cid=lights[1])]),
        label("Title", "", "스테이지 클리어!", "Stage clear!", size=44, font=FONT_TITLE,
              r=rect((0.5, 1), (0, -18), (700, 56), pivot=(0.5, 1))),
        obj("Crown", [rect((0.5, 0.5), (-400, -20), (130, 130)), image(CROWN, "ui/crown", cid=crown,
                                                                        preserveAspect=True)], active=False),
        label("RecordCaption", "", "기록", "Time", size=22, color=TEXT_MUTED, align="MiddleLeft",
              r=rect((0.5, 0.5), (-70 + 62, 14), (360, 30))),
        obj("RecordRow", [rect((0.5, 0.5), (-70, -34), (360, 70))], [
            icon("ClockIcon", "clock", "#FFFFFF", r=rect((0, 0.5), (0, 0), (48, 48), pivot=(0, 0.5))),
            label("Record", "00:00:00", size=58, font=FONT_TITLE, align="MiddleLeft", cid=record,
                  r=stretch((62, 0, 0, 0))),
        ]),
        rewards,
    ])
    return obj("WinScreen", [
        {"type": "RectTransform", "id": IDS()},
        disabled(comp("Canvas", IDS(), renderMode="ScreenSpaceOverlay", sortingOrder=20)),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("WinGameScreen", fade={"ref": fade}, topBackground={"ref": top},
             pointLight=[{"ref": l} for l in lights], crown={"ref": crown}, recordTMP={"ref": record},
             bottomButton={"ref": buttons}, confetti={"ref": confetti}, rewardFade={"ref": reward_group},
             rewardTMP={"ref": reward_text}, gemIcon={"ref": gem_start}, victorySFX={"asset": "audio/victory"},
             retryButton={"ref": retry_id}, menuButton={"ref": menu_id}, gemAnimator={"ref": GEM_ANIMATOR},
             crownRewardRow={"ref": crown_row}, cubeRewardRow={"ref": cube_row}),
    ], [
        # The dimmer slides in from the right: its lead, one screen wide on its
        # left, keeps the screen dimmed from the first frame on.
        obj("Fade", [stretch(), image(DIM, raycast=True, cid=fade)], [
            obj("Lead", [{"type": "RectTransform", "id": IDS(), "fields": {
                "anchorMin": [-1, 0], "anchorMax": [0, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0]}},
                image(DIM)]),
        ]),
        # Behind the banner and the reward line, so it never covers a text.
        obj("Confetti", [rect((0.5, 1), (0, 0), (1200, 10)),
                         comp("UIParticles", confetti, burstCount=90, duration=1.2, emitSize=[1200, 0],
                              speedMin=60, speedMax=260, angleMin=230, angleMax=310, lifeMin=2.2, lifeMax=3.4,
                              sizeMin=10, sizeMax=20, gravity=-160, drag=0.3, colors=CONFETTI,
                              raycastTarget=False)], active=False),
        banner,
        reward_line,
        obj("BottomButtons", [{"type": "RectTransform", "id": buttons, "fields": {
            "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0]}}],
            [retry, menu], active=False),
    ])


def game_over_screen():
    group, ad_text, spanners = IDS(), IDS(), IDS()
    title_text, retry_text = IDS(), IDS()  # the screen sets what ended the run and where the retry starts
    play, play_id = button("Play", ACTION, "다시 도전", "Try again", (0.5, 0.5), (0, 0), (320, 80),
                           icon_sprite="retry")
    menu, menu_id = button("Menu", NEUTRAL, "메뉴로", "Menu", (0.5, 0.5), (0, 0), (220, 60), font_size=24,
                           icon_sprite="home")
    ad_offer = label("AdOffer", "", "광고를 보고 스패너 3개 받기", "Watch an ad for 3 spanners", size=22,
                     color="#CFE0FF", cid=ad_text, r=rect(size=(460, 40)))
    ad_offer["children"] = [icon("Video", "video", SECONDARY, r=rect((0, 0.5), (-6, 0), (36, 36), pivot=(1, 0.5)))]
    body = card("Card", (600, 450), (0, 0), [
        # Both lines are the screen's to fill (what ended the run, where the retry starts).
        label("Title", "", size=40, font=FONT_TITLE, cid=title_text,
              r=rect((0.5, 1), (0, -28), (560, 56), pivot=(0.5, 1))),
        label("Sub", "", size=22,
              color=TEXT_MUTED, cid=retry_text, r=rect((0.5, 1), (0, -86), (560, 32), pivot=(0.5, 1))),
        obj("SpannerRow", [rect((0.5, 0.5), (0, 56), (360, 52)), image(PILL_DARK, "ui/pill", sliced=True)], [
            icon("Icon", "spanner", SPANNER, r=rect((0, 0.5), (8, 0), (44, 44), pivot=(0, 0.5))),
            label("Caption", "", "남은 스패너", "Spanners left", size=22, color=TEXT_MUTED, align="MiddleLeft",
                  r=stretch((62, 0, 80, 0))),
            label("Count", "0", size=30, font=FONT_TITLE, align="MiddleRight", cid=spanners,
                  r=stretch((0, 0, 22, 0))),
        ]),
        obj("Actions", [rect((0.5, 0.5), (0, -100), (560, 230)),
                        comp("VerticalLayoutGroup", spacing=14, childAlignment="MiddleCenter",
                             childForceExpandWidth=False, childForceExpandHeight=False,
                             childControlWidth=False, childControlHeight=False)], [play, ad_offer, menu]),
    ])
    return obj("GameOverScreen", [
        {"type": "RectTransform", "id": IDS()},
        disabled(comp("Canvas", IDS(), renderMode="ScreenSpaceOverlay", sortingOrder=21)),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("CanvasGroup", group),
        comp("GameOverScreen", fade={"ref": group}, playButton={"ref": play_id}, adTMP={"ref": ad_text},
             spannerTMP={"ref": spanners}, menuButton={"ref": menu_id}, titleTMP={"ref": title_text},
             retryTMP={"ref": retry_text}),
    ], [obj("Dim", [stretch(), image(DIM, raycast=True)]), body], active=False)


def slider(name, pos, size):
    fill, handle, slider_id = IDS(), IDS(), IDS()
    track_img = IDS()
    return obj(name, [rect((0.5, 0.5), pos, size), image("#FFFFFF22", "ui/pill", sliced=True, raycast=True,
                                                           cid=track_img),
                      comp("Slider", slider_id, targetGraphic={"ref": track_img}, fillRect={"ref": fill},
                           handleRect={"ref": handle}, minValue=-40, maxValue=0, colors=BUTTON_COLORS)], [
        obj("FillArea", [stretch((0, 0, 0, 0))], [
            obj("Fill", [{"type": "RectTransform", "id": fill, "fields": {
                "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0]}},
                image(ACTION, "ui/pill", sliced=True)]),
        ]),
        obj("HandleArea", [stretch((14, 0, 14, 0))], [
            obj("Handle", [{"type": "RectTransform", "id": handle, "fields": {
                "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0.5, 0.5], "sizeDelta": [36, 8]}},
                image("#FFFFFF", "ui/circle")]),
        ]),
    ]), slider_id


def pause_screen():
    finger = IDS()
    ghost_on, ghost_off = IDS(), IDS()
    resume, resume_id = button("Resume", ACTION, "계속하기", "Resume", (0.5, 0.5), (0, 86), (340, 84),
                               icon_sprite="play")
    # The stage again from its start line, without a reload.
    restart, restart_id = button("Restart", SECONDARY, "처음부터", "Restart", (0.5, 0.5), (-92, -16), (168, 64),
                                 font_size=24)
    menu, menu_id = button("Menu", NEUTRAL, "메뉴로", "Menu", (0.5, 0.5), (92, -16), (168, 64), font_size=24)
    # The personal best's ghost on or off; the state sits at the button's right end.
    ghost, ghost_id = button("Ghost", NEUTRAL, "고스트", "Ghost", (0.5, 0.5), (0, -96), (352, 60), font_size=24)
    find(ghost, "Label")["components"][0] = stretch((24, 0, 110, 0))
    ghost["children"] += [
        obj("On", [rect((1, 0.5), (-20, 0), (96, 40), pivot=(1, 0.5))], [
            label("Text", "", "켜짐", "ON", size=22, color=ACTION, font=FONT_TITLE)], oid=ghost_on),
        obj("Off", [rect((1, 0.5), (-20, 0), (96, 40), pivot=(1, 0.5))], [
            label("Text", "", "꺼짐", "OFF", size=22, color=TEXT_MUTED, font=FONT_TITLE)], oid=ghost_off,
            active=False),
    ]
    vol, vol_id = slider("Volume", (30, -182), (260, 28))
    body = card("Card", (520, 470), (0, 0), [
        label("Title", "", "일시 정지", "Paused", size=44, font=FONT_TITLE,
              r=rect((0.5, 1), (0, -28), (480, 56), pivot=(0.5, 1))),
        obj("Finger", [rect((0.5, 0.5), (0, 86), (340, 84)),
                       comp("UIParticles", finger, burstCount=0, rate=26, loop=True, duration=1,
                            useUnscaledTime=True, emitSize=[320, 70], speedMin=10, speedMax=40, angleMin=0,
                            angleMax=360, lifeMin=0.6, lifeMax=1.1, sizeMin=6, sizeMax=12, gravity=40,
                            drag=0.2, round=True, colors=["#FFFFFFAA", "#FFE3B0AA"], raycastTarget=False)],
            active=False),
        resume, restart, menu, ghost,
        icon("Speaker", "speaker", "#FFFFFF", r=rect((0.5, 0.5), (-150, -182), (40, 40))),
        label("VolumeCaption", "", "음량", "Volume", size=18, color=TEXT_MUTED, r=rect((0.5, 0.5), (30, -154), (200, 24))),
        vol,
    ])
    return obj("PauseScreen", [
        {"type": "RectTransform", "id": IDS()},
        disabled(comp("Canvas", IDS(), renderMode="ScreenSpaceOverlay", sortingOrder=22)),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("PauseScreen", finger={"ref": finger}, resumeButton={"ref": resume_id},
             restartButton={"ref": restart_id}, menuButton={"ref": menu_id}, volumeSlider={"ref": vol_id},
             ghostButton={"ref": ghost_id}, ghostOn={"ref": ghost_on}, ghostOff={"ref": ghost_off}),
    ], [obj("Dim", [stretch(), image(DIM, raycast=True)]), body])


ARROW_MESH = "mesh/steering_arrow"
ARROW_MATERIAL = "materials/stage/steering_arrow"


def steering_arrow_mesh():
    """A flat arrow on the ground, pointing along +z, starting just ahead of the car's nose.

    Both windings are given, so it shows from above whichever way the camera looks."""
    outline = [(-0.4, 2.6), (0.4, 2.6), (0.4, 4.2), (1.2, 4.2), (0.0, 6.0), (-1.2, 4.2), (-0.4, 4.2)]
    vertices = [[x, 0.0, z] for x, z in outline]
    # The shaft as two triangles and the head as one (indices into the outline).
    faces = [(0, 2, 1), (0, 6, 2), (5, 4, 3)]
    triangles = []
    for a, b, c in faces:
        triangles += [a, b, c, a, c, b]
    return {"format": "vexo-mesh/1", "name": "SteeringArrow", "vertices": sum(vertices, []),
            "normals": [0, 1, 0] * len(vertices), "triangles": triangles}


def steering_arrow_material():
    return {"format": "vexo-material/1", "name": "stage_steering_arrow", "shader": "Unlit", "color": ACTION + "D9",
            "floats": {"_SrcBlend": 5, "_DstBlend": 10, "_ZWrite": 0}, "renderQueue": 3000}


def steering_arrow():
    """The steering arrow the driving page clones for the car: it sits at the car (on the ground
    under the sphere's centre) and swings towards the steered direction."""
    reset_ids()
    return [obj("SteeringArrow", [comp("SteeringArrow", rotateInterpolation=8)], [
        obj("Arrow", [comp("MeshFilter", mesh={"asset": ARROW_MESH}),
                      comp("MeshRenderer", materials=[{"asset": ARROW_MATERIAL}], castShadows=False)],
            transform={"position": [0, -1.9, 0]}),
    ], oid=1)]


def write_json_asset(relpath, data):
    path = os.path.join(ASSETS, relpath + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(generated_assets.stamp(data, TOOL), f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, os.path.join(ASSETS, "..")))


def flying_gem():
    reset_ids()
    return [obj("FlyingGem", [rect(size=(44, 44)), image(GEM, "ui/gem", preserveAspect=True)], [
        obj("Glow", [stretch((-18, -18, -18, -18)), image("#FF5CC855", "ui/glow")]),
    ], oid=1)]


def gem_burst():
    reset_ids()
    return [obj("GemBurst", [rect(size=(10, 10)),
                             comp("UIParticles", burstCount=14, duration=0.1, speedMin=80, speedMax=220,
                                  angleMin=0, angleMax=360, lifeMin=0.25, lifeMax=0.45, sizeMin=6, sizeMax=12,
                                  gravity=0, drag=2, shrink=True, round=True, playOnEnable=True,
                                  colors=["#FFFFFF", GEM, "#FFC6EE"], raycastTarget=False),
                             comp("SelfDesctruction", time=0.6)], oid=1)]


def stage_ui():
    reset_ids(2000)
    return [obj("StageUI", [], services() + [clock(), wallet(), driving_page(), win_screen(), game_over_screen(),
                                             pause_screen()], oid=1)]


def main():
    write_json_asset(ARROW_MESH, steering_arrow_mesh())
    write_json_asset(ARROW_MATERIAL, steering_arrow_material())
    write("prefabs/stage/steering_arrow", steering_arrow())
    write("prefabs/stage/flying_gem", flying_gem())
    write("prefabs/stage/gem_burst", gem_burst())
    write("prefabs/stage/stage_ui", stage_ui())


if __name__ == "__main__":
    main()
