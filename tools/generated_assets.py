"""Where the content tools write, and the note every file they write carries.

The tools write under the repository's assets/ folder, or under the folder
given with `--out DIR` (tools/check_generated.py writes into a temporary one
and compares it with assets/). What they read that is made by hand (the stage
frame, the warm-up straight's course) always comes from the repository's
assets/. Each written JSON file names its tool in a top-level "generatedBy"
field, which the game's loaders accept and ignore; a PNG carries the same note
in a text chunk. A file without the note is made by hand.
"""
import os
import struct
import sys
import zlib

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE = os.path.join(REPO, "assets")
KEY = "generatedBy"


def _out_dir(argv):
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            raise SystemExit("--out needs a folder")
        return os.path.abspath(argv[i + 1])
    return SOURCE


OUT = _out_dir(sys.argv)


def path(relpath):
    """Where a tool writes the asset file `relpath` ("scenes/Stage01.json")."""
    return os.path.join(OUT, relpath)


def source(relpath):
    """A hand-made asset file a tool reads."""
    return os.path.join(SOURCE, relpath)


def tool_name(script):
    """"tools/stagegen/stagegen.py" for the script's __file__."""
    return os.path.relpath(os.path.abspath(script), REPO).replace(os.sep, "/")


def stamp(doc, tool):
    """`doc` (a JSON object) with "generatedBy": `tool` after its "format"."""
    out = {}
    if "format" not in doc:
        out[KEY] = tool
    for key, value in doc.items():
        if key == KEY:
            continue
        out[key] = value
        if key == "format":
            out[KEY] = tool
    return out


def stamp_png(data, tool):
    """A PNG file's bytes with a tEXt chunk "generatedBy" = `tool` after its header."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    body = KEY.encode("latin-1") + b"\0" + tool.encode("latin-1")
    chunk = struct.pack(">I", len(body)) + b"tEXt" + body + struct.pack(">I", zlib.crc32(b"tEXt" + body) & 0xFFFFFFFF)
    header_end = 8 + 4 + 4 + struct.unpack(">I", data[8:12])[0] + 4
    return data[:header_end] + chunk + data[header_end:]


def png_tool(data):
    """The tool a PNG names in its "generatedBy" text chunk, or None."""
    at = 8
    while at + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        if tag == b"tEXt":
            key, _, value = data[at + 8:at + 8 + length].partition(b"\0")
            if key.decode("latin-1") == KEY:
                return value.decode("latin-1")
        if tag in (b"IDAT", b"IEND"):
            return None
        at += 12 + length
    return None


def makedirs_for(file):
    os.makedirs(os.path.dirname(file), exist_ok=True)
