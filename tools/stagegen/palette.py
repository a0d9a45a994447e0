"""The colours of each stage theme and the materials made from them.

A theme's road, its kerbs, the ground beside it and the drop under a gap are
kept far apart in brightness: the road is the darkest thing the driver looks
at, the valley floor the lightest, the kerbs bright stripes between the two
and a gap a dark pit, so each reads at a glance on a small screen. Ice and
block ice keep a hue of their own in every theme (they drive differently).

    python3 tools/stagegen/palette.py     # writes assets/materials/stage/themes/
                                          # (stagegen.py writes them too; --out DIR)
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, ".."))
import generated_assets  # noqa: E402

# The materials are written whichever tool runs them; stagegen.py is the one to run.
TOOL = "tools/stagegen/stagegen.py"
FOLDER = "materials/stage/themes"

# Albedo colours. "road" is the snow surface (packed and ploughed), "ice" and
# "block_ice" the slippery surfaces; the kerb is painted in stripes of
# `kerb_stripe` metres, `kerb` and `kerb_band` in turn.
PALETTES = {
    "snow": {"road": "#3E4C60", "ice": "#2690C8", "block_ice": "#1F6FB8", "block_ice_bar": "#E8FBFF",
             "kerb": "#D9362B", "kerb_band": "#FFFFFF", "valley": "#EEF3F7", "hill": "#D5E2EA",
             "tree": "#2F6B4F", "rock": "#8A9096", "pillar": "#7C8894", "chasm": "#0E1826"},
    "ice": {"road": "#2E4560", "ice": "#1C9CCB", "block_ice": "#1D84C2", "block_ice_bar": "#E8FBFF",
            "kerb": "#2459D6", "kerb_band": "#FFFFFF", "valley": "#D6EEF6", "hill": "#B9DCE8",
            "tree": "#3F7A72", "rock": "#8FB4C2", "pillar": "#6F8FA3", "chasm": "#081624"},
    "ember": {"road": "#3E2B27", "ice": "#6E64A8", "block_ice": "#5E4E9A", "block_ice_bar": "#E6DCFF",
              "kerb": "#F05A1A", "kerb_band": "#FFE9BF", "valley": "#EBCBAE", "hill": "#C99578",
              "tree": "#3B4F3A", "rock": "#6E5A50", "pillar": "#8A6E60", "chasm": "#180905"},
}
KERB_STRIPE = 2.0
SURFACE_PART = {"snow": "road", "ice": "ice", "blockice": "block_ice"}


def material(theme, part):
    """The asset path of one of a theme's materials."""
    return "%s/%s/%s" % (FOLDER, theme, part)


def surface_material(theme, surface):
    """The material a road tile of `surface` is drawn with (bomb ground is the same everywhere)."""
    if surface == "bomb":
        return "materials/stage/bomb_ground"
    return material(theme, SURFACE_PART[surface])


def materials(theme):
    """Every material file of a theme: {asset path: file contents}."""
    p = PALETTES[theme]
    out = {}
    for part in ("road", "ice", "block_ice", "block_ice_bar", "valley", "hill", "tree", "rock", "pillar", "chasm"):
        out[material(theme, part)] = {"format": "vexo-material/1", "name": "%s_%s" % (theme, part),
                                      "shader": "Standard", "color": p[part], "flatShading": True}
    out[material(theme, "kerb")] = {"format": "vexo-material/1", "name": "%s_kerb" % theme, "shader": "Standard",
                                    "color": p["kerb"], "colors": {"_StripeColor": p["kerb_band"]},
                                    "floats": {"_StripeLength": KERB_STRIPE}, "flatShading": True}
    return out


def write_materials():
    for theme in PALETTES:
        for path, contents in materials(theme).items():
            file = generated_assets.path(path + ".json")
            generated_assets.makedirs_for(file)
            with open(file, "w") as f:
                json.dump(generated_assets.stamp(contents, TOOL), f, indent=1)
                f.write("\n")


def luminance(colour):
    """WCAG relative luminance of "#RRGGBB"."""
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


if __name__ == "__main__":
    write_materials()
    for theme, p in PALETTES.items():
        print("%s: road/valley %.1f:1, kerb band/road %.1f:1, kerb/valley %.1f:1, chasm/valley %.1f:1" % (
            theme, contrast(p["road"], p["valley"]), contrast(p["kerb_band"], p["road"]),
            contrast(p["kerb"], p["valley"]), contrast(p["chasm"], p["valley"])))
