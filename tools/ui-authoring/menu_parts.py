"""Building blocks of the menu scenes that carry references (ids are returned)."""
from vexo_ui import *


def button_inline(name, color, r, ko="", en="", font_size=28, icon_name=None, target=None, action=None,
                  extra_components=None, children=None, sprite="ui/pill", cid=None, label_cid=None, oid=None,
                  active=True, reward=None):
    """A pill (or round) button with caption and/or icon, bound to a menu action."""
    img = IDS()
    bid = cid if cid is not None else IDS()
    comps = [r, image(color, sprite, sliced=sprite == "ui/pill", raycast=True, cid=img),
             comp("Button", bid, targetGraphic={"ref": img}, colors=BUTTON_COLORS), comp("ButtonFeel")]
    if reward:
        trigger = IDS()
        comps.append(comp("ADTrigger", trigger, rewardType=reward))
        comps.append(comp("MenuButton", target={"ref": trigger}, action="TryShowAD"))
    elif target is not None:
        comps.append(comp("MenuButton", target={"ref": target}, action=action))
    comps += extra_components or []
    kids = []
    if sprite == "ui/pill":
        h = r["fields"]["sizeDelta"][1]
        kids.append(obj("Shine", [stretch((10, h * 0.52, 10, 6)), image("#FFFFFF1C", "ui/pill", sliced=True)]))
    if icon_name and (ko or en):
        kids.append(icon("Icon", icon_name, r=rect((0, 0.5), (22, 0), (40, 40), pivot=(0, 0.5))))
        kids.append(label("Label", "", ko, en, size=font_size, font=FONT_TITLE, r=stretch((56, 0, 14, 0)), cid=label_cid))
    elif icon_name:
        size = r["fields"]["sizeDelta"]
        pad = min(size) * 0.26
        kids.append(icon("Icon", icon_name, r=stretch((pad, pad, pad, pad))))
    else:
        kids.append(label("Label", "", ko, en, size=font_size, font=FONT_TITLE, cid=label_cid))
    kids += children or []
    return obj(name, comps, kids, oid=oid, active=active)


def page_canvas(name, page_type, fields, children, order=1, oid=None, page_cid=None):
    """A main-menu page: its own canvas (hidden until the menu shows it) with a fade group."""
    fade = IDS()
    canvas = IDS()
    pid = page_cid if page_cid is not None else IDS()
    comps = [{"type": "RectTransform", "id": IDS()},
             {"type": "Canvas", "id": canvas, "enabled": False,
              "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": order}},
             comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
                  matchWidthOrHeight=0.5),
             comp("GraphicRaycaster"),
             comp("CanvasGroup", fade),
             comp(page_type, pid, mCanvas={"ref": canvas}, fade={"ref": fade}, **fields)]
    return obj(name, comps, children, oid=oid), pid


def title_row(name, y, icon_name, title, width=700, color=HIGHLIGHT):
    """A page title with its icon just before it, the pair centred whatever the text's length."""
    return obj(name, [rect((0.5, 1), (0, y), (width, 64)),
                      comp("HorizontalLayoutGroup", spacing=14, childAlignment="MiddleCenter",
                           childForceExpandWidth=False, childForceExpandHeight=False,
                           childControlWidth=True, childControlHeight=False)], [
        obj("Icon", [rect(size=(46, 46)), image(color, "ui/" + icon_name, preserveAspect=True),
                     comp("LayoutElement", preferredWidth=46, preferredHeight=46)]),
        title,
    ])


def header(ko, en, icon_name, y=-92, color=HIGHLIGHT):
    return title_row("Header", y, icon_name,
                     label("Title", "", ko, en, size=40, font=FONT_TITLE, r=rect(size=(600, 64))), color=color)


def card(name, r, children, color=PANEL, components=None, oid=None):
    """A rounded card with its shadow."""
    return obj(name, [r] + (components or []), [
        obj("Shadow", [stretch((-14, -22, -14, -6)), image("#000000", "ui/shadow", sliced=True)]),
        obj("Body", [stretch(), image(color, "ui/panel", sliced=True, raycast=True)]),
    ] + children, oid=oid)


def bar(name, r, fill_cid, ko, en, color=SUCCESS):
    """A labelled rating bar whose fill the code sets."""
    return obj(name, [r], [
        label("Caption", "", ko, en, size=20, color=TEXT_MUTED, align="MiddleLeft", r=rect((0, 0.5), (0, 0), (110, 30), pivot=(0, 0.5))),
        obj("Track", [rect((0, 0.5), (112, 0), (-112, 16), pivot=(0, 0.5), anchor_max=(1, 0.5)), image("#0B1020", "ui/pill", sliced=True)], [
            obj("Fill", [stretch((4, 4, 4, 4)), image(color, cid=fill_cid, type="Filled", fillMethod="Horizontal",
                                                      fillOrigin=0, fillAmount=0.5)]),
        ]),
    ])


STAT_GRADIENT = {"colorKeys": [["#FF7A59", 0], ["#FFD54A", 0.5], ["#3DD68C", 1]],
                 "alphaKeys": [[1, 0], [1, 1]]}


def view3d(name, r, cam_cid, stage_y, anchor_oid, spin=35):
    """A 3D view inside the UI: a camera far above the canvas looking at a turntable."""
    return [
        obj(name, [r, comp("UIView3D", camera={"ref": cam_cid}, raycastTarget=False)]),
        obj("Stage3D", [], [
            obj("Turntable", [comp("SimpleRotate", speed=spin)], oid=anchor_oid,
                transform={"position": [0, 0, 0], "euler": [0, 200, 0]}),
            obj("ViewCamera", [{"type": "Camera", "id": cam_cid, "enabled": False,
                                "fields": {"fieldOfView": 28, "nearClipPlane": 1, "farClipPlane": 40,
                                           "clearFlags": "Depth"}}],
                transform={"position": [0, 2.6, -9.5], "euler": [14, 0, 0]}),
        ], transform={"position": [0, stage_y, 0]}),
    ]


def skill_chip(name, panel_cid, size=(124, 36), font_size=17):
    """A skill of a car: its icon (a round badge of its own) and its name, on a pill that shows
    the skill's description as a tooltip when tapped. SkillPanel fills it; a skill without an
    icon keeps the neutral star on a plain badge."""
    w, h = size
    icon_cid, caption_cid, trigger_cid = IDS(), IDS(), IDS()
    badge = h - 6
    return obj(name, [rect(size=size), image(PANEL_LIGHT, "ui/pill", sliced=True, raycast=True),
                      comp("TooltipTrigger", trigger_cid),
                      comp("SkillPanel", panel_cid, icon={"ref": icon_cid}, tooltipTrigger={"ref": trigger_cid},
                           caption={"ref": caption_cid})], [
        obj("Badge", [rect((0, 0.5), (3, 0), (badge, badge), pivot=(0, 0.5)), image(SECONDARY, "ui/circle")], [
            obj("Icon", [stretch(), image("#FFFFFF", "ui/star", cid=icon_cid, preserveAspect=True)]),
        ]),
        label("Caption", "", size=font_size, font=FONT_TITLE, r=stretch((badge + 8, 0, 10, 0)), cid=caption_cid),
    ], active=False)
