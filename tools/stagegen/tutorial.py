#!/usr/bin/env python3
"""Builds the Tutorial scene: a short practice course laid out like the stages
(snow, ice, block ice and bomb ground so that the surface notice changes,
checkpoints, a finish, no blue cubes), on the stages' frame, with the tutorial
manager in place of the level manager and the tutorial's own interface (the
instruction pages, the surface notice, the button that opens the pages again)
from tools/ui-authoring/tutorial_ui.py.

    python3 tools/stagegen/tutorial.py          # writes assets/scenes/Tutorial.json and its clips (--out DIR)
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui-authoring"))
import stagegen  # noqa: E402  (puts tools/ on the path too)
import generated_assets  # noqa: E402
from stages import SNOW_THEME  # noqa: E402
import tutorial_ui  # noqa: E402

TUTORIAL = {
    "scene": "Tutorial", "seed": 7, "theme": SNOW_THEME, "width": 16,
    "pieces": [
        ("straight", 45), ("turn", 45, 40), ("straight", 30), ("checkpoint",),
        ("surface", "ice"), ("straight", 40), ("surface", "snow"), ("straight", 15), ("turn", -60, 35),
        ("straight", 25), ("checkpoint",),
        ("surface", "blockice"), ("straight", 24), ("surface", "snow"), ("straight", 15),
        ("bombpatch", 5.2, 24, 4), ("straight", 30), ("checkpoint",),
        ("turn", 50, 40), ("straight", 40),
    ],
}


def build(template):
    scene, course = stagegen.build(TUTORIAL, template)
    ui, refs = tutorial_ui.tutorial_ui()
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c["type"] == "LevelManager":
                c["type"] = "TutorialManager"
                c["fields"].update({k: {"ref": v} for k, v in refs.items()})
    scene["objects"] += ui
    return scene, course


def main():
    scene, course = build(stagegen.stage_frame())
    path = generated_assets.path("scenes/Tutorial.json")
    generated_assets.makedirs_for(path)
    with open(path, "w") as f:
        json.dump(generated_assets.stamp(scene, generated_assets.tool_name(__file__)), f, ensure_ascii=False,
                  separators=(",", ":"))
        f.write("\n")
    tutorial_ui.write_clips()
    print("Tutorial: %.0f m of road, %d checkpoints" % (course.distance, len(course.checkpoints)))


if __name__ == "__main__":
    main()
