#!/usr/bin/env python3
"""Renders the stage select's pictures: every stage of the catalogue seen
from above (vexo --minimap, in a window under Xvfb when there is no display),
written to assets/sprites/minimaps/<scene>.png (marked as this tool's, see
tools/generated_assets.py), and each catalogue entry's `minimap` field pointed
at its picture.

    python3 tools/minimaps.py [path/to/vexo]      (or: make minimaps)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import generated_assets  # noqa: E402

CATALOGUE = os.path.join(ROOT, "assets", "data", "level_list.json")
OUT = os.path.join(ROOT, "assets", "sprites", "minimaps")
# Twice the size of the picture on the stage card, which is 580 x 154.
WIDTH, HEIGHT = 1160, 308


def run_game(vexo, args):
    env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    cmd = [vexo] + args
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (WIDTH, HEIGHT)] + cmd
    return subprocess.run(cmd, env=env, capture_output=True, text=True)


def set_minimap_fields(pictures):
    """Points each entry's minimap at its picture; only those lines change."""
    with open(CATALOGUE) as f:
        text = f.read()
    for scene, asset in pictures.items():
        pattern = re.compile(r'("sceneName":\s*"%s",\s*\n\s*"minimap":\s*)(null|\{[^}]*\})' % re.escape(scene))
        text, n = pattern.subn(lambda m: m.group(1) + '{ "asset": "%s" }' % asset, text)
        if n != 1:
            sys.exit("%s: no catalogue entry with sceneName %s followed by its minimap field" % (CATALOGUE, scene))
    json.loads(text)
    with open(CATALOGUE, "w") as f:
        f.write(text)


def main():
    vexo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "app", "vexo")
    listing = run_game(vexo, ["--list-stages"])
    if listing.returncode != 0:
        sys.exit("cannot list the stages: %s" % listing.stderr.strip())
    scenes = [s for s in listing.stdout.split() if s]
    os.makedirs(OUT, exist_ok=True)
    pictures = {}
    with tempfile.TemporaryDirectory() as save:
        for scene in scenes:
            picture = os.path.join(OUT, scene + ".png")
            if os.path.exists(picture):
                os.remove(picture)
            # A fixed step makes the picture the same on every run (clouds and movers
            # stand where the same number of frames left them).
            shot = run_game(vexo, ["--scene", scene, "--minimap", picture, "--fixed-step", "--width", str(WIDTH),
                                   "--height", str(HEIGHT), "--save-dir", save])
            if shot.returncode != 0 or not os.path.exists(picture):
                sys.exit("%s: no picture (%s)" % (scene, (shot.stderr or shot.stdout).strip()[-400:]))
            with open(picture, "rb") as f:
                data = generated_assets.stamp_png(f.read(), generated_assets.tool_name(__file__))
            with open(picture, "wb") as f:
                f.write(data)
            pictures[scene] = "sprites/minimaps/" + scene
            print("%s -> %s" % (scene, os.path.relpath(picture, ROOT)))
    set_minimap_fields(pictures)


if __name__ == "__main__":
    main()
