"""Writes every authored UI file: python3 tools/ui-authoring/build_all.py"""
import gallery
import prefabs
import stage_ui

prefabs.main()
gallery.main()
stage_ui.main()
