"""Small builders for authoring UI scene and prefab files (vexo-scene/1).

The menu scenes and UI prefabs under assets/ are written by the scripts next
to this file; edit those scripts and run them again rather than the JSON:

    python3 tools/ui-authoring/build_all.py          (--out DIR: under DIR instead of assets/)

Only the standard library is used.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_assets  # noqa: E402

ASSETS = generated_assets.OUT
# Every file the UI scripts write names the script that runs them all.
TOOL = "tools/ui-authoring/build_all.py"

# The palette (also in game/ui/style/UIStyle.h for colours set by code).
BACKGROUND = "#141B2D"
PANEL = "#222C47"
PANEL_RAISED = "#2D3A5C"
PANEL_LIGHT = "#3A4A74"
TEXT = "#FFFFFF"
TEXT_MUTED = "#A9B4D0"
ACTION = "#FF9F1C"
SECONDARY = "#3C8DFF"
NEUTRAL = "#59647E"
SUCCESS = "#3DD68C"
DANGER = "#FF5A5F"
GEM = "#FF5CC8"
SPANNER = "#FFC83D"
CUBE = "#4D8DFF"
HIGHLIGHT = "#FFD54A"
SHADE = "#00000099"

FONT_TITLE = "NanumSquareRoundB"
FONT_BODY = "NanumSquareRoundR"

# Tints of a button's states: the resting colour is a little below the full
# colour so hovering can light it up.
BUTTON_COLORS = {
    "normalColor": "#E6E6E6",
    "highlightedColor": "#FFFFFF",
    "pressedColor": "#B4B4B4",
    "disabledColor": "#8C8C8C80",
}


class Ids:
    """Hands out ids unique within one file."""

    def __init__(self, start=1):
        self.next = start

    def __call__(self):
        self.next += 1
        return self.next - 1


IDS = Ids()


def reset_ids(start=1000):
    IDS.next = start


def loc(ko, en):
    return {"contents": [{"targetLanguage": "Korean", "content": ko}, {"targetLanguage": "English", "content": en}]}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    """A RectTransform: anchored at `anchor` (or stretched to `anchor_max`)."""
    amax = anchor_max if anchor_max is not None else anchor
    piv = pivot if pivot is not None else (anchor if anchor_max is None else (0.5, 0.5))
    return {"type": "RectTransform", "id": IDS(), "fields": {
        "anchorMin": list(anchor), "anchorMax": list(amax), "pivot": list(piv),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(margin=(0, 0, 0, 0)):
    """Fills the parent; margin = left, bottom, right, top."""
    l, b, r, t = margin
    return {"type": "RectTransform", "id": IDS(), "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
        "anchoredPosition": [(l - r) / 2, (b - t) / 2], "sizeDelta": [-(l + r), -(b + t)]}}


def comp(type_name, cid=None, **fields):
    c = {"type": type_name, "id": cid if cid is not None else IDS()}
    if fields:
        c["fields"] = fields
    return c


def image(color="#FFFFFF", sprite=None, sliced=False, raycast=False, cid=None, **extra):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = {"asset": sprite}
    if sliced:
        f["type"] = "Sliced"
    f.update(extra)
    return comp("Image", cid, **f)


def text(value="", size=26, color=TEXT, align="MiddleCenter", font=FONT_BODY, cid=None, rich=True, **extra):
    f = {"text": value, "fontName": font, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if not rich:
        f["richText"] = False
    f.update(extra)
    return comp("Text", cid, **f)


def obj(name, components, children=None, oid=None, active=True, **extra):
    o = {"id": oid if oid is not None else IDS(), "name": name, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    o.update(extra)
    return o


def instance(prefab, name, rect_fields=None, overrides=None, oid=None, active=True, children=None, components=None):
    """A prefab instance; `rect_fields` override its RectTransform."""
    o = {"id": oid if oid is not None else IDS(), "name": name, "prefab": prefab}
    ov = dict(overrides or {})
    if rect_fields:
        ov["RectTransform"] = rect_fields
    if ov:
        o["overrides"] = ov
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    if components:
        o["components"] = components
    return o


def at(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None):
    """RectTransform fields for an instance override."""
    return rect(anchor, pos, size, pivot)["fields"]


def label(name, value="", ko=None, en=None, size=26, color=TEXT, align="MiddleCenter", font=FONT_BODY,
          r=None, cid=None, rich=True, **extra):
    """A text object; with ko/en it is localized by a LocalizationText."""
    tid = cid if cid is not None else IDS()
    comps = [r or stretch(), text(value, size, color, align, font, cid=tid, rich=rich, **extra)]
    if ko is not None:
        comps.append(comp("LocalizationText", contentContainer=loc(ko, en), tmp={"ref": tid}))
    return obj(name, comps)


def icon(name, sprite, color="#FFFFFF", r=None, cid=None, raycast=False):
    return obj(name, [r or stretch(), image(color, "ui/" + sprite, cid=cid, raycast=raycast, preserveAspect=True)])


def canvas_root(name, order=0, components=None, children=None, oid=None, active=True):
    """A screen-space canvas scaled from 1280 x 720, matching width and height halfway."""
    comps = [{"type": "RectTransform", "id": IDS()},
             comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=order),
             comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
                  matchWidthOrHeight=0.5),
             comp("GraphicRaycaster")]
    return obj(name, comps + (components or []), children, oid=oid, active=active)


def write(relpath, objects):
    path = os.path.join(ASSETS, relpath + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"format": "vexo-scene/1", "generatedBy": TOOL, "objects": objects}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, os.path.join(ASSETS, "..")))
