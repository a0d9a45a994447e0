"""Writes every authored UI file: python3 tools/ui-authoring/build_all.py"""
import dialogs
import gallery
import main_menu
import menus
import prefabs
import skill_icons
import stage_ui
import tutorial_ui

prefabs.main()
dialogs.main()
gallery.main()
stage_ui.main()
skill_icons.main()
menus.title_scene()
menus.shop_item_prefab()
menus.rank_row_prefab()
main_menu.main_scene()
tutorial_ui.main()  # the clips; tools/stagegen/tutorial.py writes the Tutorial scene
