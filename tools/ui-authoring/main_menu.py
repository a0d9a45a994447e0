"""The main-menu scene "Main": top bar, bottom navigation and every page."""
from vexo_ui import *
from menu_parts import *
from menus import services, camera_with_letterbox, scene_loader, backdrop

MENU = 50          # the MainMenu component
INPUT = 51         # its MobileUIInput


def counter_inline(name, sprite, color, r, text_cid, plus_action, extra=None, sub_cid=None):
    kids = [
        obj("Pill", [stretch(), image("#0B1020B3", "ui/pill", sliced=True)]),
        icon("Icon", sprite, color, r=rect((0, 0.5), (4, 0), (50, 50), pivot=(0, 0.5))),
        # A count never wraps: a digit on a second line would be cut off.
        label("Count", "0", size=28, font=FONT_TITLE, align="MiddleRight", r=stretch((58, 0, 62, 0)), cid=text_cid,
              horizontalOverflow="Overflow"),
        button_inline("Plus", SUCCESS, rect((1, 0.5), (-6, 0), (44, 44), pivot=(1, 0.5)), sprite="ui/circle",
                      icon_name="plus", target=MENU, action=plus_action),
    ]
    if sub_cid:
        kids.append(label("Countdown", "", size=18, color=TEXT_MUTED, align="MiddleCenter",
                          r=rect((0.5, 0), (0, -16), (180, 24)), cid=sub_cid))
    return obj(name, [r] + (extra or []), kids)


def top_bar(move):
    gem_text, spanner_text, countdown = IDS(), IDS(), IDS()
    spanner_rt, gem_rt, back_rt = IDS(), IDS(), IDS()
    move += [spanner_rt, gem_rt, back_rt]
    r_sp = rect((1, 1), (-280, -46), (210, 58), pivot=(1, 0.5)); r_sp["id"] = spanner_rt
    # Room for five digits of gems.
    r_gem = rect((1, 1), (-26, -46), (230, 58), pivot=(1, 0.5)); r_gem["id"] = gem_rt
    r_back = rect((0, 1), (56, -52), (76, 76)); r_back["id"] = back_rt
    return canvas_root("TopBar", order=10, children=[
        button_inline("Back", PANEL_RAISED, r_back, sprite="ui/circle", icon_name="back", target=INPUT, action="Back"),
        counter_inline("Spanners", "spanner", SPANNER, r_sp, spanner_text, "ShowSpannerShopMenu",
                       extra=[comp("Spanner", spannerAmountTMP={"ref": spanner_text}, restoreCountdownTMP={"ref": countdown})],
                       sub_cid=countdown),
        counter_inline("Gems", "gem", GEM, r_gem, gem_text, "ShowGemShopMenu",
                       extra=[comp("Gem", gemAmountTMP={"ref": gem_text})]),
    ])


NAV = [("Stages", "home", "스테이지", "Stages", "ShowLevelSelectMenu"),
       ("Shop", "car", "상점", "Shop", "ShowShopMenu"),
       ("Profile", "person", "프로필", "Profile", "ShowProfileMenu"),
       ("Tutorial", "book", "도움말", "Help", "ShowTutorialPage")]


# The current tab is lit rather than greyed when it takes no click (its page is on show).
TAB_COLORS = dict(BUTTON_COLORS, disabledColor="#FFFFFF")


def bottom_nav(move, tab_pages, extra_pages):
    """The four tabs; MenuTabs marks the one whose section is on show, whichever way it was reached.

    tab_pages: the page id of each tab of NAV; extra_pages: (page id, tab index) of pages inside a section."""
    items, buttons, markers = [], [], []
    for i, (name, ic, ko, en, action) in enumerate(NAV):
        rid, bid, marker = IDS(), IDS(), IDS()
        move.append(rid)
        r = rect((0.5, 0), (-330 + i * 220, 52), (200, 64)); r["id"] = rid
        mark = obj("Marker", [rect((0.5, 0), (0, -12), (110, 8), pivot=(0.5, 0.5)),
                              image(ACTION, "ui/pill", sliced=True)], oid=marker, active=False)
        b = button_inline(name, PANEL_RAISED, r, ko, en, font_size=24, icon_name=ic, target=MENU, action=action,
                          cid=bid, children=[mark])
        for c in b["components"]:
            if c["type"] == "Button":
                c["fields"]["colors"] = TAB_COLORS
        items.append(b)
        buttons.append(bid)
        markers.append(marker)
    tabs = comp("MenuTabs", buttons=[{"ref": b} for b in buttons], pages=[{"ref": p} for p in tab_pages],
                markers=[{"ref": m} for m in markers], extraPages=[{"ref": p} for p, _ in extra_pages],
                extraTabs=[t for _, t in extra_pages])
    return canvas_root("BottomNav", order=10, components=[tabs], children=[
        obj("Bar", [rect((0, 0), (0, 0), (0, 110), pivot=(0.5, 0), anchor_max=(1, 0)), image("#0B102099", "ui/fade_vertical")]),
        *items,
    ])


def level_select_page():
    card_id, page, sel_btn, cubes, crown, record, stage_name, normal, tutorial, mapimg = (IDS() for _ in range(10))
    left, right = IDS(), IDS()
    face_canvas = lambda cid, name, kids, on: obj(name, [stretch(), {"type": "Canvas", "id": cid, "enabled": on,
                                                                     "fields": {"overrideSorting": False}}], kids)
    normal_face = face_canvas(normal, "NormalFace", [
        obj("Stats", [rect((0.5, 0.5), (0, -58), (540, 60)), image("#0B102066", "ui/pill", sliced=True)], [
            obj("Crown", [rect((0, 0.5), (24, 0), (52, 52), pivot=(0, 0.5)), image("#FFFFFF63", "ui/crown", cid=crown, preserveAspect=True)]),
            icon("Clock", "clock", TEXT, r=rect((0.5, 0.5), (-92, 0), (34, 34))),
            label("Record", "--:--:--", size=30, font=FONT_TITLE, align="MiddleLeft", r=rect((0.5, 0.5), (18, 0), (170, 44)), cid=record),
            icon("Cube", "cube", CUBE, r=rect((1, 0.5), (-110, 0), (40, 40), pivot=(1, 0.5))),
            label("Cubes", "x0", size=30, font=FONT_TITLE, align="MiddleLeft", r=rect((1, 0.5), (-20, 0), (84, 44), pivot=(1, 0.5)), cid=cubes),
        ]),
        # A practice run has no clock and so no leaderboard: the button is on the normal face only.
        button_inline("Leaderboard", SECONDARY, rect((0.5, 0), (206, 30), (76, 76), pivot=(0.5, 0)), sprite="ui/circle",
                      icon_name="podium", target=card_id, action="ShowLeaderboard"),
    ], True)
    tutorial_face = face_canvas(tutorial, "TutorialFace", [
        obj("Note", [rect((0.5, 0.5), (0, -58), (540, 60)), image("#0B102066", "ui/pill", sliced=True)], [
            icon("Book", "book", HIGHLIGHT, r=rect((0, 0.5), (24, 0), (44, 44), pivot=(0, 0.5))),
            label("Text", "", "조작법을 배우는 연습 코스", "A practice course to learn the controls", size=24,
                  r=stretch((80, 0, 20, 0))),
        ]),
    ], False)
    stage_card = card("StageCard", rect((0.5, 0.5), (0, 0), (640, 420)), [
        obj("MapFrame", [rect((0.5, 1), (0, -22), (596, 170), pivot=(0.5, 1)), image(PANEL_RAISED, "ui/panel", sliced=True)], [
            # The stage's picture from above (make minimaps), drawn as it is; a stage
            # without one shows the frame with a car on it.
            icon("Placeholder", "car", "#FFFFFF40", r=rect((0.5, 0.5), (0, 0), (120, 120))),
            obj("Map", [stretch((8, 8, 8, 8)), image("#FFFFFF", "ui/panel", sliced=True, cid=mapimg)]),
        ]),
        label("StageName", "", size=38, font=FONT_TITLE, r=rect((0.5, 0.5), (0, -6), (600, 44)), cid=stage_name),
        normal_face, tutorial_face,
        # Centred on both faces; the leaderboard button sits beside it on a stage's.
        button_inline("Start", ACTION, rect((0.5, 0), (0, 30), (300, 76), pivot=(0.5, 0)), "출발", "Start",
                      font_size=32, icon_name="play", target=card_id, action="ButtonClicked", cid=sel_btn),
    ], components=[comp("LevelSelectButton", card_id, normalCanavs={"ref": normal}, tutorialCanvas={"ref": tutorial},
                        levelName={"ref": stage_name}, cubeEarned={"ref": cubes}, map={"ref": mapimg},
                        crown={"ref": crown}, record={"ref": record}, selectButton={"ref": sel_btn})])
    arrow = lambda name, oid, x, ic, act: button_inline(name, PANEL_RAISED, rect((0.5, 0.5), (x, 0), (96, 96)),
                                                        sprite="ui/circle", icon_name=ic, target=page, action=act,
                                                        extra_components=[comp("SelectionButton")], oid=oid)
    p, _ = page_canvas("LevelSelectPage", "LevelSelectScreen",
                       {"selection": {"ref": card_id}, "leftButton": {"ref": left}, "rightButton": {"ref": right}},
                       [header("스테이지 선택", "Select a stage", "crown"), stage_card,
                        arrow("Left", left, -420, "arrow_left", "MoveLeft"),
                        arrow("Right", right, 420, "arrow_right", "MoveRight")], page_cid=page)
    return p, page


def shop_page():
    contents, scroll = IDS(), IDS()
    p, pid = page_canvas("ShopPage", "ShopMenu", {"contents": {"ref": contents}, "scrollRect": {"ref": scroll},
                                                  "itemTemplate": {"asset": "prefabs/menu/shop_item"}}, [
        header("자동차 상점", "Car shop", "car"),
        # The cards start at the viewport's left edge and grow to the right, so
        # the shop opens on the first card however many cars there are.
        obj("Viewport", [rect((0.5, 0.5), (0, -10), (1220, 480)), image("#FFFFFF00", raycast=True), comp("Mask", showMaskGraphic=False),
                         comp("ScrollRect", scroll, content={"ref": contents}, horizontal=True, vertical=False,
                              movementType="Clamped")], [
            obj("Content", [rect((0, 0.5), (0, 0), (1220, 480), pivot=(0, 0.5)),
                            comp("HorizontalLayoutGroup", spacing=18, childAlignment="MiddleLeft", padding={"left": 12, "right": 12},
                                 childForceExpandWidth=False, childForceExpandHeight=False,
                                 childControlWidth=False, childControlHeight=False),
                            comp("ContentSizeFitter", horizontalFit="PreferredSize")], oid=contents),
        ]),
    ])
    return p, pid


def profile_page():
    page, name_lbl, slider, car_name, circle, badge, vel, curve, s1, s2, cam, anchor, popup = (IDS() for _ in range(13))
    fill, handle = IDS(), IDS()
    select_obj = IDS()
    car_card = card("CarCard", rect((0.5, 0.5), (-250, -22), (600, 446)), [
        obj("Ring", [rect((0.5, 1), (0, -168), (300, 58)), image("#FFFFFF", "ui/ring", cid=circle)]),
        *view3d("View", rect((0.5, 1), (0, -14), (560, 220), pivot=(0.5, 1)), cam, 6000, anchor, spin=25),
        obj("Driving", [rect((1, 1), (-20, -20), (150, 40), pivot=(1, 1)), image(SUCCESS, "ui/pill", sliced=True, cid=badge)], [
            label("Text", "", "탑승 중", "Driving", size=22, font=FONT_TITLE, r=stretch())], active=False),
        button_inline("Prev", PANEL_RAISED, rect((0, 1), (50, -130), (72, 72)), sprite="ui/circle", icon_name="arrow_left",
                      target=page, action="MoveLeft"),
        button_inline("Next", PANEL_RAISED, rect((1, 1), (-50, -130), (72, 72)), sprite="ui/circle", icon_name="arrow_right",
                      target=page, action="MoveRight"),
        label("CarName", "", size=34, font=FONT_TITLE, r=rect((0.5, 1), (0, -234), (520, 46)), cid=car_name),
        bar("Speed", rect((0.5, 1), (0, -288), (440, 30)), vel, "속도", "Speed"),
        bar("Handling", rect((0.5, 1), (0, -320), (440, 30)), curve, "핸들링", "Handling"),
        obj("Skills", [rect((0, 0), (24, 24), (320, 64), pivot=(0, 0)),
                       comp("HorizontalLayoutGroup", spacing=10, childAlignment="MiddleLeft", childForceExpandWidth=False,
                            childForceExpandHeight=False, childControlWidth=False, childControlHeight=False)], [
            skill_chip(n, c, size=(150, 44), font_size=20) for n, c in (("Skill1", s1), ("Skill2", s2))]),
        button_inline("Select", ACTION, rect((1, 0), (-24, 24), (200, 64), pivot=(1, 0)), "선택", "Select",
                      icon_name="check", target=page, action="OnSelect", oid=select_obj),
    ])
    player_card = card("PlayerCard", rect((0.5, 0.5), (330, -22), (440, 446)), [
        label("Caption", "", "플레이어", "Player", size=26, color=TEXT_MUTED, r=rect((0.5, 1), (0, -36), (400, 36))),
        obj("NameRow", [rect((0.5, 1), (0, -100), (392, 72)), image("#0B102066", "ui/pill", sliced=True)], [
            icon("Person", "person", TEXT, r=rect((0, 0.5), (18, 0), (42, 42), pivot=(0, 0.5))),
            label("PlayerName", "", size=28, font=FONT_TITLE, align="MiddleLeft", r=stretch((72, 0, 80, 0)), cid=name_lbl, rich=False),
            button_inline("Rename", SECONDARY, rect((1, 0.5), (-10, 0), (56, 56), pivot=(1, 0.5)), sprite="ui/circle",
                          icon_name="pencil", target=popup, action="OpenPopup"),
        ]),
        label("VolumeCaption", "", "음량", "Volume", size=26, color=TEXT_MUTED, r=rect((0.5, 1), (0, -184), (400, 36))),
        obj("VolumeRow", [rect((0.5, 1), (0, -236), (392, 60))], [
            icon("Speaker", "speaker", TEXT, r=rect((0, 0.5), (10, 0), (40, 40), pivot=(0, 0.5))),
            obj("Volume", [rect((0, 0.5), (70, 0), (-90, 40), pivot=(0, 0.5), anchor_max=(1, 0.5)),
                           image("#00000000", raycast=True, cid=2500),
                           comp("Slider", slider, targetGraphic={"ref": 2500}, fillRect={"ref": fill}, handleRect={"ref": handle},
                                minValue=-40, maxValue=0, colors=BUTTON_COLORS)], [
                obj("Track", [rect((0, 0.5), (0, 0), (0, 14), anchor_max=(1, 0.5)), image("#0B1020", "ui/pill", sliced=True)]),
                obj("FillArea", [stretch((0, 13, 0, 13))], [
                    obj("Fill", [stretch(), image(SECONDARY, "ui/pill", sliced=True)], oid=fill)]),
                obj("HandleArea", [stretch((14, 3, 14, 3))], [
                    obj("Handle", [rect(size=(34, 0)), image("#FFFFFF", "ui/circle")], oid=handle)]),
            ]),
        ]),
        obj("Hint", [rect((0.5, 0), (0, 30), (392, 90)), image("#FFFFFF0D", "ui/panel_small", sliced=True)], [
            label("Text", "", "이름은 세 글자 이상,\n한글·영문·숫자만 쓸 수 있어요.",
                  "Names need three or more letters:\nHangul, Latin letters and digits.", size=20, color=TEXT_MUTED,
                  r=stretch((16, 8, 16, 8)))]),
    ])
    p, _ = page_canvas("ProfilePage", "ProfileMenu", {
        "playerName": {"ref": name_lbl}, "volumeSlider": {"ref": slider}, "carStage": {"ref": anchor},
        "carName": {"ref": car_name}, "selectColor": SUCCESS, "selectPopup": {"ref": badge}, "carCircle": {"ref": circle}, "selectButton": {"ref": select_obj},
        "statColor": STAT_GRADIENT, "velocitySlider": {"ref": vel}, "curveSlider": {"ref": curve},
        "skills": [{"ref": s1}, {"ref": s2}], "selectClip": {"asset": "audio/ui_select"}},
        [header("프로필", "Profile", "person"), car_card, player_card], page_cid=page)
    return p, page, popup


def name_popup(popup):
    field, txt, ph, reason = IDS(), IDS(), IDS(), IDS()
    reason_label = label("Reason", "", size=22, color=DANGER, r=rect((0.5, 0.5), (0, -36), (540, 32)), cid=reason)
    reason_label["active"] = False
    return canvas_root("NamePopup", order=40, active=False, oid=None, components=[
        comp("BackEndName", popup, nameInput={"ref": field}, placeholder={"ref": ph}, reasonTMP={"ref": reason})],
        children=[
        obj("Shade", [stretch(), image(SHADE, raycast=True)]),
        card("Window", rect(size=(600, 330)), [
            label("Title", "", "이름 바꾸기", "Change your name", size=34, font=FONT_TITLE, r=rect((0.5, 1), (0, -48), (540, 50))),
            obj("Field", [rect((0.5, 0.5), (0, 20), (500, 70)), image("#0B1020", "ui/pill", sliced=True, raycast=True, cid=2600),
                          comp("InputField", field, textComponent={"ref": txt}, placeholder={"ref": ph}, characterLimit=12,
                               targetGraphic={"ref": 2600}, caretColor="#FFFFFF", colors=BUTTON_COLORS)], [
                label("Text", "", size=30, align="MiddleLeft", r=stretch((28, 0, 28, 0)), cid=txt, rich=False),
                label("Placeholder", "", "새 이름", "New name", size=30, color="#FFFFFF55", align="MiddleLeft",
                      r=stretch((28, 0, 28, 0)), cid=ph),
            ]),
            reason_label,
            button_inline("Confirm", ACTION, rect((0.5, 0), (-120, 30), (210, 64), pivot=(0.5, 0)), "확인", "OK",
                          target=popup, action="TryConfirmName"),
            button_inline("Cancel", NEUTRAL, rect((0.5, 0), (120, 30), (210, 64), pivot=(0.5, 0)), "취소", "Cancel",
                          target=popup, action="ClosePopup"),
        ]),
    ])


def rank_page():
    map_name, my_rank, my_record, contents, none_msg, err_msg = (IDS() for _ in range(6))
    p, pid = page_canvas("RankPage", "RankBoard", {
        "rowTemplate": {"asset": "prefabs/menu/rank_row"}, "mapName": {"ref": map_name}, "myRank": {"ref": my_rank},
        "myRecord": {"ref": my_record}, "contents": {"ref": contents},
        "medalSprites": [{"asset": "ui/medal_1"}, {"asset": "ui/medal_2"}, {"asset": "ui/medal_3"}],
        "noOneMessage": {"ref": none_msg}, "errorMessage": {"ref": err_msg}}, [
        title_row("Header", -92, "podium", label("MapName", "", size=38, font=FONT_TITLE, r=rect(size=(600, 64)),
                                                   cid=map_name)),
        card("Board", rect((0.5, 0.5), (0, 34), (780, 340)), [
            obj("Viewport", [stretch((20, 16, 20, 16)), image("#FFFFFF00", raycast=True), comp("Mask", showMaskGraphic=False),
                             comp("ScrollRect", content={"ref": contents}, horizontal=False, vertical=True, movementType="Clamped")], [
                obj("Content", [rect((0, 1), (0, 0), (0, 0), pivot=(0.5, 1), anchor_max=(1, 1)),
                                comp("VerticalLayoutGroup", spacing=6, childAlignment="UpperCenter",
                                     childForceExpandWidth=True, childForceExpandHeight=False,
                                     childControlWidth=True, childControlHeight=True),
                                comp("ContentSizeFitter", verticalFit="PreferredSize")], oid=contents),
            ]),
            label("NoOne", "", "아직 기록이 없어요", "No records yet", size=28, color=TEXT_MUTED, r=stretch(), cid=none_msg),
            label("Error", "", "순위표를 불러오지 못했어요", "The leaderboard could not be loaded", size=28, color=DANGER,
                  r=stretch(), cid=err_msg),
        ]),
        obj("Mine", [rect((0.5, 0), (0, 150), (780, 62)), image(SECONDARY + "40", "ui/pill", sliced=True)], [
            label("Caption", "", "내 순위", "My rank", size=24, color=TEXT_MUTED, align="MiddleLeft", r=stretch((30, 0, 500, 0))),
            label("MyRank", "", size=28, font=FONT_TITLE, align="MiddleLeft", r=stretch((200, 0, 300, 0)), cid=my_rank),
            icon("Clock", "clock", TEXT_MUTED, r=rect((1, 0.5), (-190, 0), (28, 28), pivot=(1, 0.5))),
            label("MyRecord", "", size=28, font=FONT_TITLE, align="MiddleRight", r=rect((1, 0.5), (-30, 0), (150, 40), pivot=(1, 0.5)), cid=my_record),
        ]),
    ])
    return p, pid


def tutorial_page():
    tips = [("play", ACTION, "가속", "Drive", "액셀 버튼(↑ 또는 W)을 누르면 달리고, 처음 누르면 시계가 돌기 시작해요.",
             "Hold the gas pedal (up arrow or W) to drive; the first press starts the clock."),
            ("arrow_right", SECONDARY, "방향", "Steer", "핸들(←/→ 또는 A/D)로 방향을 바꿔요. 빙판에서는 미끄러져요!",
             "Steer with the wheel (left/right or A/D). On ice you slide!"),
            ("crown", HIGHLIGHT, "왕관", "Crowns", "빨리 들어올수록 좋은 왕관과 보석을 받아요. 파란 큐브도 모아 보세요.",
             "The faster you finish, the better the crown and the more gems. Collect the blue cubes too.")]
    cards = []
    for i, (ic, col, ko, en, dko, den) in enumerate(tips):
        cards.append(card(f"Tip{i}", rect((0.5, 0.5), (-390 + i * 390, -10), (360, 400)), [
            obj("Badge", [rect((0.5, 1), (0, -44), (110, 110)), image(col, "ui/circle")], [icon("Icon", ic, r=stretch((26,) * 4))]),
            label("Title", "", ko, en, size=34, font=FONT_TITLE, r=rect((0.5, 1), (0, -170), (320, 46))),
            label("Text", "", dko, den, size=24, color=TEXT_MUTED, r=rect((0.5, 1), (0, -226), (310, 150))),
        ]))
    p, pid = page_canvas("TutorialPage", "MenuPage", {}, [header("게임 방법", "How to play", "book"), *cards])
    return p, pid


def sub_shop_page(name, sprite, color, amount, ko, en, reward):
    sparkle = IDS()
    p, pid = page_canvas(name, "SubShopMenu", {"sparkles": [{"ref": sparkle}]}, [
        header(ko, en, sprite, color=color),
        card("Offer", rect((0.5, 0.5), (0, -10), (460, 400)), [
            obj("Glow", [rect((0.5, 1), (0, -110), (300, 300), pivot=(0.5, 0.5)), image(color + "40", "ui/glow")]),
            icon("Icon", sprite, color, r=rect((0.5, 1), (0, -40), (140, 140))),
            obj("Sparkle", [rect((0.5, 1), (78, -40), (44, 44)), image(HIGHLIGHT, "ui/sparkle")], oid=sparkle, active=False),
            label("Amount", f"+{amount}", size=56, font=FONT_TITLE, r=rect((0.5, 1), (0, -196), (300, 70))),
            button_inline("WatchAd", ACTION, rect((0.5, 0), (0, 34), (320, 76), pivot=(0.5, 0)), "광고 보고 받기", "Watch an ad",
                          font_size=28, icon_name="video", reward=reward),
        ]),
    ])
    return p, pid


def main_scene():
    reset_ids(100)
    move = []
    level, level_id = level_select_page()
    shop, shop_id = shop_page()
    profile, profile_id, popup = profile_page()
    rank, rank_id = rank_page()
    tut, tut_id = tutorial_page()
    spanner_page, spanner_id = sub_shop_page("SpannerPage", "spanner", SPANNER, 3, "스패너 받기", "Get spanners", "Spanner")
    gem_page, gem_id = sub_shop_page("GemPage", "gem", GEM, 40, "보석 받기", "Get gems", "Gem")
    top = top_bar(move)
    nav = bottom_nav(move, [level_id, shop_id, profile_id, tut_id], [(rank_id, 0)])
    block = IDS()
    menu = obj("MainMenu", [
        comp("MainMenu", MENU, levelSelectMenu={"ref": level_id}, profileMenu={"ref": profile_id}, shopMenu={"ref": shop_id},
             spannerShopMenu={"ref": spanner_id}, gemShopMenu={"ref": gem_id}, rankBoard={"ref": rank_id},
             tutorialMenu={"ref": tut_id}, moveUI=[{"ref": m} for m in move], block={"ref": block}),
        comp("MobileUIInput", INPUT),
    ])
    blocker = canvas_root("OpeningBlock", order=90, children=[obj("Block", [stretch(), image("#00000000", raycast=True, cid=block)])])
    objects = [camera_with_letterbox(), obj("Sun", [comp("Light", type="Directional", intensity=1.1)],
                                            transform={"euler": [40, -30, 0]}),
               backdrop(), *services(), *scene_loader(), menu,
               level, shop, profile, rank, tut, spanner_page, gem_page, top, nav, name_popup(popup), blocker]
    write("scenes/Main", objects)


if __name__ == "__main__":
    main_scene()
