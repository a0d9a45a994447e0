"""The reusable UI prefabs under assets/prefabs/ui/ (the game's visual language).

Use them as prefab instances and override what differs, e.g.

    {"prefab": "prefabs/ui/button_primary",
     "overrides": {"RectTransform": {...}, "LocalizationText": {"contentContainer": ...}}}

Objects inside a prefab are reached with "Type@ChildName" (e.g. "Image@Icon").
"""
from vexo_ui import *


def button(name, color, width=260, height=72, ko="", en="", font_size=30, label_color=TEXT):
    """A pill button with a bold localized caption that grows under the mouse and sinks when pressed."""
    reset_ids()
    return [obj(name, [
        rect(size=(width, height)),
        image(color, "ui/pill", sliced=True, raycast=True, cid=2),
        comp("Button", targetGraphic={"ref": 2}, colors=BUTTON_COLORS),
        comp("ButtonFeel"),
    ], [
        obj("Shine", [stretch((10, height * 0.52, 10, 6)), image("#FFFFFF1C", "ui/pill", sliced=True)]),
        label("Label", "", ko, en, size=font_size, color=label_color, font=FONT_TITLE),
    ], oid=1)]


def round_button(name, sprite, color, size=84):
    """A round button with a white icon (override "Image@Icon" to change the icon)."""
    reset_ids()
    return [obj(name, [
        rect(size=(size, size)),
        image(color, "ui/circle", raycast=True, cid=2),
        comp("Button", targetGraphic={"ref": 2}, colors=BUTTON_COLORS),
        comp("ButtonFeel"),
    ], [icon("Icon", sprite, r=stretch((size * 0.24,) * 4))], oid=1)]


def panel():
    """A rounded card with a soft shadow (override "Image@Body" for its colour)."""
    reset_ids()
    return [obj("Panel", [rect(size=(400, 300))], [
        obj("Shadow", [stretch((-14, -22, -14, -6)), image("#000000", "ui/shadow", sliced=True)]),
        obj("Body", [stretch(), image(PANEL, "ui/panel", sliced=True, raycast=True)]),
    ], oid=1)]


def counter(name, sprite, color):
    """An amount with its icon on a dark pill: the wallet's gems or spanners, a card's cubes.

    "Text" overrides reach the number; "Image@Icon" the icon."""
    reset_ids()
    return [obj(name, [rect(size=(190, 56)), image("#0B1020B3", "ui/pill", sliced=True)], [
        icon("Icon", sprite, color, r=rect((0, 0.5), (6, 0), (52, 52), pivot=(0, 0.5))),
        label("Count", "0", size=28, font=FONT_TITLE, align="MiddleRight",
              r=stretch((60, 0, 22, 0))),
    ], oid=1)]


def loading_screen():
    """Full-screen loading picture with a progress bar (LoadingProgress fills it)."""
    reset_ids()
    return [canvas_root("LoadingScreen", order=200, children=[
        obj("Backdrop", [stretch(), image(BACKGROUND, raycast=True)]),
        obj("Glow", [rect(size=(900, 900)), image("#3C8DFF33", "ui/glow")]),
        label("Caption", "", "불러오는 중", "Loading", size=34, font=FONT_TITLE,
              r=rect((0.5, 0.5), (0, 40), (600, 60))),
        obj("Track", [rect((0.5, 0.5), (0, -30), (520, 22)), image("#FFFFFF22", "ui/pill", sliced=True)], [
            obj("Fill", [stretch(), image(ACTION, "ui/pill", sliced=False, cid=90,
                                           type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0)]),
        ]),
        label("Percent", "0%", size=24, color=TEXT_MUTED, r=rect((0.5, 0.5), (0, -72), (300, 40)), cid=91),
    ], components=[comp("LoadingProgress", fill={"ref": 90}, percent={"ref": 91})], oid=1)]


def main():
    write("prefabs/ui/button_primary", button("PrimaryButton", ACTION))
    write("prefabs/ui/button_secondary", button("SecondaryButton", SECONDARY))
    write("prefabs/ui/button_neutral", button("NeutralButton", NEUTRAL))
    write("prefabs/ui/button_round", round_button("RoundButton", "back", PANEL_RAISED))
    write("prefabs/ui/panel", panel())
    write("prefabs/ui/counter_gem", counter("GemCounter", "gem", GEM))
    write("prefabs/ui/counter_spanner", counter("SpannerCounter", "spanner", SPANNER))
    write("prefabs/ui/counter_cube", counter("CubeCounter", "cube", CUBE))
    write("prefabs/ui/loading_screen", loading_screen())


if __name__ == "__main__":
    main()
