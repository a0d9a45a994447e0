"""UIGallery: every UI prefab and painted icon on one screen, for looking at the visual language."""
from vexo_ui import *

ICONS = ["gem", "spanner", "crown", "cube", "clock", "arrow_left", "arrow_right", "back", "lock", "check",
         "star", "person", "podium", "car", "speaker", "pencil", "play", "pause", "retry", "home", "plus",
         "close", "video", "book", "medal"]
TINTS = {"gem": GEM, "spanner": SPANNER, "cube": CUBE, "crown": "#FFFA77", "medal": "#FFD54A"}


def main():
    reset_ids()
    icons = []
    for i, name in enumerate(ICONS):
        x, y = -560 + (i % 13) * 90, 250 - (i // 13) * 90
        icons.append(icon(name, name, TINTS.get(name, "#FFFFFF"), r=rect((0.5, 0.5), (x, y), (64, 64))))
    objects = [
        obj("Main Camera", [comp("Camera", clearFlags="SolidColor", backgroundColor=BACKGROUND)], tag="MainCamera"),
        canvas_root("Gallery", children=[
            obj("Background", [stretch(), image(BACKGROUND)]),
            *icons,
            instance("prefabs/ui/panel", "Panel", at((0.5, 0.5), (-380, -130), (420, 300))),
            instance("prefabs/ui/button_primary", "Start", at((0.5, 0.5), (-380, -60), (300, 76)),
                     {"LocalizationText": {"contentContainer": loc("출발", "Start")}}),
            instance("prefabs/ui/button_secondary", "Rank", at((0.5, 0.5), (-380, -150), (300, 76)),
                     {"LocalizationText": {"contentContainer": loc("순위표", "Leaderboard")}}),
            instance("prefabs/ui/button_neutral", "Cancel", at((0.5, 0.5), (-380, -240), (300, 76)),
                     {"LocalizationText": {"contentContainer": loc("취소", "Cancel")}}),
            instance("prefabs/ui/button_round", "Back", at((0.5, 0.5), (-60, -60), (84, 84))),
            instance("prefabs/ui/button_round", "Play", at((0.5, 0.5), (-60, -160), (84, 84)),
                     {"Image@Icon": {"sprite": {"asset": "ui/play"}}, "Image": {"color": ACTION}}),
            instance("prefabs/ui/counter_gem", "Gems", at((0.5, 0.5), (180, -60), (190, 56)),
                     {"Text": {"text": "12,500"}}),
            instance("prefabs/ui/counter_spanner", "Spanners", at((0.5, 0.5), (180, -130), (190, 56)),
                     {"Text": {"text": "10/15"}}),
            instance("prefabs/ui/counter_cube", "Cubes", at((0.5, 0.5), (180, -200), (190, 56)),
                     {"Text": {"text": "x2"}}),
            label("Heading", "Vexo 벡소 — 가나다 ABC 123", size=40, font=FONT_TITLE,
                  r=rect((0.5, 0.5), (380, -290), (500, 60))),
            label("Body", "본문 글꼴 Body text: the quick brown fox", size=24, color=TEXT_MUTED, font=FONT_BODY,
                  r=rect((0.5, 0.5), (380, -330), (500, 40))),
        ]),
    ]
    write("scenes/UIGallery", objects)


if __name__ == "__main__":
    main()
