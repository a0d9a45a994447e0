"""Writes every authored UI file: python3 tools/ui-authoring/build_all.py"""
import gallery
import prefabs

prefabs.main()
gallery.main()
