"""The popup service's prefab (prefabs/ui/dialog_system): the notice, the two confirmations and the
tooltip, as painted cards of the menus' visual language over an opaque shade that also stops
clicks reaching what is behind.

The object names are what scripts click ("Notice/OkButton", "PurchasePopup/ConfirmButton").
"""
from vexo_ui import *
from menu_parts import card

# Darker than the pages' shade: a popup's message must never compete with the cards behind it.
POPUP_SHADE = "#050814D9"


def pill_button(name, color, pos, ko, en, button_id, size=(220, 68)):
    img = IDS()
    w, h = size
    return obj(name, [rect((0.5, 0), pos, size, pivot=(0.5, 0)),
                      image(color, "ui/pill", sliced=True, raycast=True, cid=img),
                      comp("Button", button_id, targetGraphic={"ref": img}, colors=BUTTON_COLORS),
                      comp("ButtonFeel")], [
        obj("Shine", [stretch((10, h * 0.52, 10, 6)), image("#FFFFFF1C", "ui/pill", sliced=True)]),
        label("Label", "", ko, en, size=28, font=FONT_TITLE),
    ])


def popup(name, oid, component, message_id, buttons, message_loc=None, badge=None, size=(620, 340)):
    """A full-screen shade holding a centred card: an optional icon badge, the message and the buttons."""
    msg = label("Message", "", *(message_loc or (None, None)), size=28, color=TEXT, cid=message_id,
                r=stretch((40, 110, 40, 70 if badge else 36)))
    kids = []
    if badge:
        sprite, color = badge
        kids.append(obj("Badge", [rect((0.5, 1), (0, 0), (96, 96)), image(color, "ui/circle")], [
            icon("Icon", sprite, r=stretch((22, 22, 22, 22)))]))
    kids.append(msg)
    kids += buttons
    return obj(name, [stretch(), image(POPUP_SHADE, raycast=True), component], [
        card("Window", rect(size=size), kids),
    ], oid=oid, active=False)


def dialog_system():
    reset_ids(1000)
    notice_c, confirm_c, purchase_c, tooltip_c = 20, 40, 60, 80
    notice_text, ok = IDS(), IDS()
    confirm_text, confirm_ok, confirm_cancel = IDS(), IDS(), IDS()
    purchase_text, purchase_ok, purchase_cancel = IDS(), IDS(), IDS()
    header, content, wrap = IDS(), IDS(), IDS()

    confirm = popup("ConfirmPopup", 30,
                    comp("ConfirmPopup", confirm_c, contents={"ref": confirm_text},
                         confirmButton={"ref": confirm_ok}, cancelButton={"ref": confirm_cancel}),
                    confirm_text, [
                        pill_button("ConfirmButton", ACTION, (-125, 30), "예", "Yes", confirm_ok),
                        pill_button("CancelButton", NEUTRAL, (125, 30), "아니오", "No", confirm_cancel),
                    ])
    purchase = popup("PurchasePopup", 50,
                     comp("ConfirmPopup", purchase_c, contents={"ref": purchase_text},
                          confirmButton={"ref": purchase_ok}, cancelButton={"ref": purchase_cancel}),
                     purchase_text, [
                         pill_button("ConfirmButton", ACTION, (-125, 30), "구입", "Buy", purchase_ok),
                         pill_button("CancelButton", NEUTRAL, (125, 30), "취소", "Cancel", purchase_cancel),
                     ], message_loc=("이 차량을 구입하시겠습니까?", "Would you like to buy this car?"),
                     badge=("car", SECONDARY))
    notice = popup("Notice", 10,
                   comp("Notice", notice_c, content={"ref": notice_text}, okButton={"ref": ok}),
                   notice_text, [pill_button("OkButton", SECONDARY, (0, 30), "확인", "OK", ok)])

    tooltip = obj("Tooltip", [
        rect((0.5, 0.5), (0, 0), (10, 10), pivot=(0, 0)),
        image(PANEL_RAISED + "F5", "ui/panel_small", sliced=True),
        comp("VerticalLayoutGroup", padding={"left": 18, "right": 18, "top": 14, "bottom": 14}, spacing=6,
             childForceExpandWidth=True, childForceExpandHeight=False, childControlWidth=True,
             childControlHeight=True),
        comp("ContentSizeFitter", horizontalFit="PreferredSize", verticalFit="PreferredSize"),
        {"type": "LayoutElement", "id": wrap, "enabled": False, "fields": {"preferredWidth": 360}},
        comp("Tooltip", tooltip_c, headerField={"ref": header}, contentField={"ref": content},
             layoutElement={"ref": wrap}, characterWrapLimit=24),
    ], [
        obj("Header", [rect(), text("", 24, HIGHLIGHT, "UpperLeft", FONT_TITLE, cid=header)]),
        obj("Content", [rect(), text("", 20, TEXT, "UpperLeft", FONT_BODY, cid=content)]),
    ], oid=70, active=False)

    return [obj("DialogSystem", [
        {"type": "RectTransform", "id": IDS()},
        comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=100),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("DialogSystem", tooltip={"ref": tooltip_c}, notice={"ref": notice_c},
             purchasePopup={"ref": purchase_c}, confirmPopup={"ref": confirm_c}),
    ], [confirm, purchase, notice, tooltip], oid=1)]


def main():
    write("prefabs/ui/dialog_system", dialog_system())


if __name__ == "__main__":
    main()
