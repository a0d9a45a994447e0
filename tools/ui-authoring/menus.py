"""The title scene, the main menu scene "Main" and the menu card prefabs."""
from vexo_ui import *
from menu_parts import *


def services(with_game_manager=True):
    """The services every front-end scene holds (copies made by a reload give way)."""
    objs = []
    if with_game_manager:
        objs.append(obj("GameManager", [comp("GameManager", levelList={"asset": "data/level_list"},
                                             carList={"asset": "data/car_list"})]))
    objs += [
        obj("LocalizationManager", [comp("LocalizationManager")]),
        instance("prefabs/ui/dialog_system", "Dialogs"),
        sound_manager(),
        obj("BackendManager", [comp("BackendManager")]),
        obj("ADManager", [comp("ADManager", debugMode=False)]),
    ]
    return objs


def sound_manager():
    music, effects = IDS(), IDS()
    return obj("SoundManager", [
        comp("AudioSource", music, loop=True, playOnAwake=False, outputAudioMixerGroup={"asset": "audio/main_mixer#Music"}),
        comp("AudioSource", effects, playOnAwake=False, outputAudioMixerGroup={"asset": "audio/main_mixer#Effects"}),
        comp("SoundManager", masterMixer={"asset": "audio/main_mixer"}, audioSources=[{"ref": music}, {"ref": effects}]),
    ])


def camera_with_letterbox():
    cam = IDS()
    return obj("Main Camera", [
        comp("Camera", cam, clearFlags="SolidColor", backgroundColor=BACKGROUND),
        comp("FixResolution", m_Camera={"ref": cam}),
    ], tag="MainCamera", transform={"position": [0, 0, -10]})


def scene_loader():
    screen = IDS()
    return [obj("SceneLoader", [comp("SceneLoader", loadingScreen={"ref": screen})]),
            instance("prefabs/ui/loading_screen", "LoadingScreen", oid=screen, active=False)]


def backdrop(order=-10):
    return canvas_root("Backdrop", order=order, children=[
        obj("Fill", [stretch(), image(BACKGROUND)]),
        obj("Light", [stretch(), image("#2B3F7A80", "ui/fade_vertical")]),
        obj("GlowLeft", [rect((0, 1), (120, -80), (900, 900)), image("#3C8DFF30", "ui/glow")]),
        obj("GlowRight", [rect((1, 0), (-100, 60), (800, 800)), image("#FF5CC822", "ui/glow")]),
    ])


# --------------------------------------------------------------------------- title

def title_scene():
    reset_ids(1)
    prompt_group, block = IDS(), IDS()
    key_prompt, touch_prompt = IDS(), IDS()
    title = canvas_root("TitleCanvas", children=[
        # The painted snow road under an evening sky; the words sit in the dark sky, the prompt on the road.
        obj("Scene", [stretch(), image("#FFFFFF", "ui/title_scene")]),
        obj("Car", [rect((0.5, 0.5), (0, 200), (130, 130)), image(ACTION, "ui/car", preserveAspect=True)]),
        label("Logo", "VEXO", size=120, font=FONT_TITLE, r=rect((0.5, 0.5), (0, 90), (800, 140))),
        label("Tagline", "", "얼음 위의 타임 어택", "Time attack on ice", size=30, color="#DCE8F2",
              r=rect((0.5, 0.5), (0, 12), (800, 44))),
        obj("Prompt", [rect((0.5, 0), (0, 96), (560, 76)), comp("CanvasGroup", prompt_group)], [
            obj("Pill", [stretch(), image("#101828F0", "ui/pill", sliced=True)]),
            obj("Edge", [stretch(), image(ACTION, "ui/pill_outline", sliced=True)]),
            dict(label("Text", "", "아무 키나 눌러 시작", "Press any key to start", size=32, font=FONT_TITLE,
                       r=stretch()), id=key_prompt),
            dict(label("TouchText", "", "화면을 터치하여 시작", "Touch the screen to start", size=32, font=FONT_TITLE,
                       r=stretch()), id=touch_prompt, active=False),
        ], active=False),
        obj("Block", [stretch(), image("#00000000", raycast=True)], oid=block, active=False),
        label("Version", "v1.0", size=18, color=TEXT_MUTED, align="LowerRight", r=rect((1, 0), (-20, 14), (200, 30), pivot=(1, 0))),
    ], components=[comp("TitleScreen", canvasGroup={"ref": prompt_group}, block={"ref": block},
                        keyPrompt={"ref": key_prompt}, touchPrompt={"ref": touch_prompt})])
    objects = [camera_with_letterbox(), backdrop(), *services(), *scene_loader(), title]
    write("scenes/Title", objects)


# --------------------------------------------------------------------------- prefabs

def shop_item_prefab():
    reset_ids(1000)
    item, name, vel, curve, price, stock, buy, s1, s2, cam, anchor = (IDS() for _ in range(11))
    boxes = []
    box_objs = []
    for i in range(4):
        crown_img, count = IDS(), IDS()
        bid = IDS()
        boxes.append({"ref": bid})
        box_objs.append(obj(f"Requirement{i}", [rect(size=(64, 34)), comp("RequirementBox", bid, crownImage={"ref": crown_img},
                                                                        requirementCount={"ref": count})], [
            obj("Crown", [rect((0, 0.5), (0, 0), (32, 32), pivot=(0, 0.5)), image("#FFFFFF", "ui/crown", cid=crown_img, preserveAspect=True)]),
            label("Count", "0", size=24, font=FONT_TITLE, align="MiddleLeft", r=stretch((36, 0, 0, 0)), cid=count),
        ], active=False))
    card_obj = card("ShopItem", rect(size=(270, 460)), [
        obj("ViewBack", [rect((0.5, 1), (0, -16), (246, 150), pivot=(0.5, 1)), image(PANEL_RAISED, "ui/panel", sliced=True)]),
        *view3d("View", rect((0.5, 1), (0, -16), (246, 150), pivot=(0.5, 1)), cam, 4000, anchor),
        obj("Sparkle", [rect((1, 1), (-30, -28), (24, 24)), image(HIGHLIGHT + "CC", "ui/star")], oid=IDS()),
        label("Name", "", size=28, font=FONT_TITLE, r=rect((0.5, 1), (0, -190), (250, 40)), cid=name),
        bar("Speed", rect((0.5, 1), (0, -228), (236, 30)), vel, "속도", "Speed"),
        bar("Handling", rect((0.5, 1), (0, -258), (236, 30)), curve, "핸들링", "Handling"),
        obj("Skills", [rect((0.5, 1), (0, -298), (256, 36)),
                       comp("HorizontalLayoutGroup", spacing=6, childAlignment="MiddleCenter",
                            childForceExpandWidth=False, childForceExpandHeight=False,
                            childControlWidth=False, childControlHeight=False)],
            [skill_chip("Skill1", s1), skill_chip("Skill2", s2)]),
        obj("Requirements", [rect((0.5, 1), (0, -336), (246, 34)),
                             comp("HorizontalLayoutGroup", spacing=4, childAlignment="MiddleCenter",
                                  childForceExpandWidth=False, childForceExpandHeight=False,
                                  childControlWidth=False, childControlHeight=False)], box_objs),
        obj("Buy", [rect((0.5, 0), (0, 18), (200, 56), pivot=(0.5, 0)),
                    image(ACTION, "ui/pill", sliced=True, raycast=True, cid=2001),
                    comp("Button", buy, targetGraphic={"ref": 2001}, colors=BUTTON_COLORS), comp("ButtonFeel"),
                    comp("MenuButton", target={"ref": item}, action="TryPurchase")], [
            icon("Gem", "gem", GEM, r=rect((0, 0.5), (26, 0), (36, 36), pivot=(0, 0.5))),
            label("Price", "0", size=28, font=FONT_TITLE, r=stretch((56, 0, 18, 0)), cid=price),
        ]),
        obj("InStock", [rect((0.5, 0), (0, 18), (200, 56), pivot=(0.5, 0)), image("#3DD68C33", "ui/pill", sliced=True, cid=stock)], [
            icon("Check", "check", SUCCESS, r=rect((0, 0.5), (24, 0), (32, 32), pivot=(0, 0.5))),
            label("Text", "", "보유 중", "Owned", size=26, font=FONT_TITLE, color=SUCCESS, r=stretch((50, 0, 14, 0))),
        ], active=False),
    ], components=[comp("ShopItem", item, carModelAnchor={"ref": anchor}, carNameTMP={"ref": name},
                        gradient=STAT_GRADIENT, velocityStat={"ref": vel}, curveStat={"ref": curve},
                        skill_1={"ref": s1}, skill_2={"ref": s2}, gemPurchase={"ref": buy},
                        gemPriceTMP={"ref": price}, inStock={"ref": stock}, requirementBoxes=boxes)], oid=1)
    write("prefabs/menu/shop_item", [card_obj])


def rank_row_prefab():
    reset_ids(1000)
    box, rank, name, record, bg, medal = (IDS() for _ in range(6))
    row = obj("RankRow", [rect(size=(720, 50)), image("#FFFFFF0A", "ui/panel_small", sliced=True),
                          comp("LayoutElement", preferredHeight=50, preferredWidth=720),
                          comp("RankBox", box, rank={"ref": rank}, userName={"ref": name}, record={"ref": record},
                               background={"ref": bg}, medalImage={"ref": medal})], [
        obj("Highlight", [stretch(), image("#FFD54A40", "ui/panel_small", sliced=True, cid=bg)], active=False),
        label("Rank", "", size=26, font=FONT_TITLE, r=rect((0, 0.5), (20, 0), (60, 40), pivot=(0, 0.5)), cid=rank),
        obj("Medal", [rect((0, 0.5), (30, 0), (40, 40), pivot=(0, 0.5)), image("#FFFFFF", "ui/medal", cid=medal, preserveAspect=True)], active=False),
        label("Name", "", size=24, align="MiddleLeft", r=rect((0, 0.5), (100, 0), (420, 40), pivot=(0, 0.5)), cid=name, rich=False),
        icon("Clock", "clock", TEXT_MUTED, r=rect((1, 0.5), (-168, 0), (26, 26), pivot=(1, 0.5))),
        label("Record", "", size=24, font=FONT_TITLE, align="MiddleRight", r=rect((1, 0.5), (-20, 0), (140, 40), pivot=(1, 0.5)), cid=record),
    ], oid=1)
    write("prefabs/menu/rank_row", [row])


if __name__ == "__main__":
    title_scene()
    shop_item_prefab()
    rank_row_prefab()
