#!/usr/bin/env python3
"""Re-runs every content tool into a temporary folder and compares what they
write with assets/: a generated file edited by hand, a tool change whose
output was not committed, or a generated file no tool writes any more fails.

    python3 tools/check_generated.py [--keep DIR]

A generated file names its tool ("generatedBy", see tools/generated_assets.py);
every other file under assets/ is made by hand and left alone. The stage
select's pictures (make minimaps) are drawn by the game in a window and are
not re-made here.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generated_assets  # noqa: E402

TOOLS = [
    "tools/stagegen/stagegen.py",
    "tools/stagegen/tutorial.py",
    "tools/stagegen/warmup.py",
    "tools/cargen/cargen.py",
    "tools/ui-authoring/build_all.py",
]
# Drawn by the game (make minimaps), not by a tool run here.
NOT_REMADE = ("sprites/minimaps/",)


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        for name in names:
            out.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return out


def tool_of(file):
    """The tool a file under assets/ names, or None for a hand-made one."""
    with open(file, "rb") as f:
        data = f.read()
    if file.endswith(".png"):
        return generated_assets.png_tool(data)
    if file.endswith(".json"):
        try:
            doc = json.loads(data)
        except ValueError:
            return None
        return doc.get(generated_assets.KEY) if isinstance(doc, dict) else None
    return None


def check(out):
    problems = []
    for tool in TOOLS:
        run = subprocess.run([sys.executable, os.path.join(generated_assets.REPO, tool), "--out", out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("%s failed:\n%s" % (tool, run.stdout + run.stderr))
    made = files_under(out)
    assets = generated_assets.SOURCE
    for rel in sorted(made):
        mine = os.path.join(assets, rel)
        if not os.path.exists(mine):
            problems.append("%s: written by a tool but not in assets/ (run the tool and commit it)" % rel)
            continue
        with open(mine, "rb") as a, open(os.path.join(out, rel), "rb") as b:
            if a.read() != b.read():
                problems.append("%s: differs from what %s writes (edited by hand, or the tool's change "
                                "was not run)" % (rel, tool_of(os.path.join(out, rel)) or "its tool"))
    for rel in sorted(files_under(assets) - made):
        if rel.startswith(NOT_REMADE):
            continue
        tool = tool_of(os.path.join(assets, rel))
        if tool:
            problems.append("%s: says %s writes it, but no tool does any more" % (rel, tool))
    return problems, len(made)


def main():
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    out = keep or tempfile.mkdtemp(prefix="vexo-generated-")
    try:
        problems, made = check(out)
    finally:
        if not keep:
            shutil.rmtree(out, ignore_errors=True)
    for p in problems:
        print(p)
    if problems:
        print("generated assets: %d problem(s) in %d files the tools write" % (len(problems), made))
        return 1
    hand_made = len(files_under(generated_assets.SOURCE)) - made
    print("generated assets: the %d files the tools write match assets/ (%d files there are hand-made or drawn "
          "by the game)" % (made, hand_made))
    return 0


if __name__ == "__main__":
    sys.exit(main())
