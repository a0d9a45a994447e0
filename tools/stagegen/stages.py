"""The stages, in catalogue order of rising difficulty. Each piece is laid
down along the centreline: ("straight", metres[, rise]), ("turn", degrees
clockwise, radius), ("surface", name), ("width", metres), ("checkpoint",),
("cube", sideways offset[, ahead]), ("booster", length, multiplier),
("bombpatch", sideways offset, length[, width]), ("barrel", sideways offset[, ahead]),
("turret", sideways offset[, ahead[, by]]), ("crates", sideways offset[, ahead]).

Course elements (tools/stagegen/elements.py): ("switchplate",) wakes what follows
with by="switch"; ("keyfloor",) then ("keygap", metres) raises a sunken bridge;
("objectfloor", metres to its gate); ("teleport", sideways, ahead, rise, turn);
("rotatefloor", degrees); ("slidegap", metres[, side[, by]]); ("ferry", metres);
("turntable",); ("sweepgap", metres); ("ramtarget", side, ahead) whose health
phases and death wake what follows with by="phase1", "phase2" and "death";
("bombvehicle",) a level crossing with a bomb vehicle and its bomb trigger.
Offsets are metres to the driver's right, headings degrees clockwise."""

from palette import material


def theme(name, trees, environment):
    """A theme's scenery materials from its palette, its tree count and its sky."""
    return {"palette": name, "valley": material(name, "valley"), "tree": material(name, "tree"),
            "rock": material(name, "rock"), "hill": material(name, "hill"), "trees": trees, "environment": environment}


SNOW_THEME = theme("snow", 160, {"fogColor": "#DCE8F2", "skyTopColor": "#6FA8DC", "skyHorizonColor": "#E3EEF7"})
ICE_THEME = theme("ice", 120, {"fogColor": "#CFE7F0", "skyTopColor": "#4D8FC4", "skyHorizonColor": "#D5EEF5"})
EMBER_THEME = theme("ember", 110, {"fogColor": "#F1D9C8", "skyTopColor": "#D9825B", "skyHorizonColor": "#F6E0CC"})

STAGES = [
    {
        "scene": "Stage01", "seed": 11, "theme": SNOW_THEME, "width": 16,
        "pieces": [
            ("straight", 80), ("cube", 4, 0), ("turn", 60, 40), ("straight", 70), ("turn", -60, 45), ("straight", 60),
            ("checkpoint",), ("turn", -90, 35), ("straight", 60), ("cube", -5, 0), ("booster", 6, 1.4),
            ("straight", 90), ("turn", 90, 40), ("straight", 60), ("checkpoint",), ("turn", 45, 50),
            ("straight", 70), ("cube", 5, 0), ("turn", -45, 50), ("straight", 60), ("turn", 30, 60), ("straight", 80),
            ("turn", -60, 45), ("straight", 70), ("turn", 40, 50), ("straight", 60),
        ],
    },
    {
        "scene": "Stage02", "seed": 22, "theme": ICE_THEME, "width": 15,
        "pieces": [
            ("straight", 60), ("surface", "ice"), ("straight", 50), ("surface", "snow"), ("cube", -4, 0),
            ("turn", 90, 30), ("straight", 60), ("checkpoint",), ("surface", "ice"), ("turn", -60, 45),
            ("surface", "snow"), ("straight", 50), ("cube", 4, 0), ("turn", -60, 35), ("straight", 50),
            ("checkpoint",), ("surface", "blockice"), ("straight", 40), ("surface", "snow"),
            ("rotatefloor", 90), ("straight", 60), ("surface", "ice"), ("straight", 40), ("surface", "snow"),
            ("checkpoint",), ("turn", -45, 40), ("straight", 60), ("cube", 4, 0), ("turn", 45, 40), ("straight", 60),
            ("surface", "ice"), ("turn", -60, 40), ("surface", "snow"), ("straight", 60), ("turn", 70, 40),
            ("straight", 50), ("surface", "blockice"), ("straight", 40), ("surface", "snow"), ("straight", 60),
        ],
    },
    {
        "scene": "Stage03", "seed": 33, "theme": EMBER_THEME, "width": 14,
        "pieces": [
            ("straight", 50), ("booster", 6, 1.5), ("straight", 50), ("turn", 120, 28), ("cube", 3, 0),
            ("straight", 40), ("bombpatch", 4.2, 24), ("straight", 30), ("bombpatch", -4.2, 24), ("straight", 30),
            ("checkpoint",), ("turn", -120, 28), ("keyfloor",), ("straight", 25), ("keygap", 10), ("straight", 15),
            ("cube", -3, 0), ("surface", "ice"),
            ("turn", 70, 40), ("surface", "snow"), ("straight", 80), ("checkpoint",),
            ("turn", -70, 32), ("booster", 6, 1.5), ("straight", 60), ("straight", 1), ("turn", 50, 45),
            ("straight", 50), ("checkpoint",), ("turn", -50, 45), ("objectfloor", 45), ("straight", 60), ("cube", 4, 0),
            ("straight", 50),
            ("turn", 60, 40), ("straight", 60), ("booster", 6, 1.5), ("straight", 60), ("turn", -40, 45),
            ("straight", 60),
        ],
    },
    {
        "scene": "Stage04", "seed": 44, "theme": EMBER_THEME, "width": 15,
        "pieces": [
            ("straight", 100), ("barrel", 5.5, 10), ("barrel", -5.5, 40), ("straight", 60), ("turn", 70, 35),
            ("cube", 4, 0), ("turret", 11, 20), ("crates", -9.5, 18), ("straight", 70), ("checkpoint",), ("straight", 60),
            ("turn", -90, 32), ("barrel", -5.5, 15), ("barrel", 5.5, 40), ("straight", 80), ("checkpoint",),
            ("switchplate",), ("booster", 6, 1.4), ("straight", 50), ("slidegap", 12, -1), ("straight", 18),
            ("turret", -11, 0), ("crates", 9.5, 0), ("turn", 60, 40), ("cube", -4, 0),
            ("straight", 70), ("checkpoint",), ("turn", -40, 45), ("barrel", 5, 20), ("barrel", -5, 50),
            ("straight", 90), ("turret", 11, 30), ("turn", 50, 40), ("straight", 80), ("turn", -60, 40),
            ("barrel", -5, 30), ("straight", 100), ("cube", 0, 0), ("straight", 60),
        ],
    },
    {
        "scene": "Stage05", "seed": 55, "theme": ICE_THEME, "width": 14,
        "pieces": [
            ("straight", 90), ("turret", 10, 30), ("turret", -10, 60), ("straight", 80), ("surface", "ice"),
            ("turn", 80, 38), ("surface", "snow"), ("barrel", 5, 10), ("barrel", -5, 30), ("straight", 60),
            ("cube", -4, 0), ("checkpoint",), ("turn", -100, 30), ("straight", 25), ("turntable",), ("straight", 15),
            ("surface", "blockice"),
            ("straight", 40), ("surface", "snow"), ("barrel", -5, 15), ("barrel", 5, 35), ("straight", 60),
            ("checkpoint",), ("turret", 10, 20), ("turn", 90, 32), ("cube", 4, 0), ("straight", 60),
            ("surface", "ice"), ("straight", 40), ("surface", "snow"), ("turn", -70, 36), ("turret", -10, 40),
            ("straight", 70), ("checkpoint",), ("barrel", 5, 10), ("barrel", -5, 30), ("barrel", 5, 50),
            ("straight", 70), ("sweepgap", 12), ("straight", 20), ("turn", 45, 45), ("straight", 60), ("turn", -60, 38), ("turret", 10, 40),
            ("straight", 100), ("cube", 0, 0), ("straight", 60),
        ],
    },
    {
        "scene": "Stage06", "seed": 66, "theme": EMBER_THEME, "width": 13,
        "pieces": [
            ("straight", 60), ("booster", 6, 1.5), ("straight", 60), ("turret", 9.5, 30), ("turret", -9.5, 50),
            ("barrel", 4.5, 20), ("barrel", -4.5, 40), ("straight", 60), ("turn", 110, 30), ("cube", 3, 0),
            ("straight", 40), ("bombpatch", 4, 24, 4), ("straight", 30), ("bombpatch", -4, 24, 4), ("straight", 30),
            ("checkpoint",), ("turn", -120, 28), ("turret", 9.5, 20), ("straight", 50), ("surface", "ice"),
            ("turn", 70, 40), ("surface", "snow"), ("barrel", -4.5, 15), ("barrel", 4.5, 35), ("straight", 60),
            ("cube", -3, 0), ("checkpoint",), ("surface", "blockice"), ("straight", 40), ("surface", "snow"),
            ("turn", -80, 32), ("turret", -9.5, 30), ("turret", 9.5, 60), ("straight", 80), ("bombvehicle",),
            ("straight", 20), ("checkpoint",),
            ("bombpatch", 4, 30, 4), ("barrel", -4.5, 40), ("straight", 60), ("turn", 60, 40), ("booster", 6, 1.5),
            ("straight", 70), ("turn", -50, 45), ("straight", 50), ("turn", 40, 40), ("barrel", 4.5, 30),
            ("straight", 80), ("cube", 0, 0), ("straight", 50),
        ],
    },
    {
        "scene": "Stage07", "seed": 77, "theme": ICE_THEME, "width": 14,
        "pieces": [
            ("straight", 60), ("cube", 4, 0), ("turn", 60, 40), ("straight", 40), ("keyfloor",), ("straight", 30),
            ("keygap", 12), ("straight", 40), ("checkpoint",), ("turn", -70, 36), ("straight", 50),
            ("teleport", -30, 40, 4, 90), ("straight", 50), ("cube", -4, 0), ("straight", 20), ("checkpoint",),
            ("straight", 30), ("ferry", 30), ("straight", 40), ("turn", -60, 40), ("straight", 40), ("checkpoint",),
            ("surface", "ice"), ("straight", 30), ("surface", "snow"), ("rotatefloor", -90), ("straight", 50),
            ("cube", 4, 0), ("turn", 45, 40), ("straight", 60),
        ],
    },
    {
        "scene": "Stage08", "seed": 88, "theme": EMBER_THEME, "width": 14,
        "pieces": [
            ("straight", 50), ("booster", 6, 1.4), ("straight", 40), ("turn", 70, 36), ("cube", -4, 0), ("straight", 30),
            ("switchplate",), ("straight", 20), ("ramtarget", -1, 30), ("turret", 11, 40, "phase1"), ("straight", 40),
            ("booster", 6, 1.5, "phase2"), ("straight", 20), ("slidegap", 12, 1, "death"), ("straight", 30),
            ("checkpoint",), ("turn", -80, 34), ("straight", 40), ("bombvehicle",), ("straight", 40), ("cube", 4, 0),
            ("turn", 60, 40), ("straight", 30), ("checkpoint",), ("straight", 30), ("sweepgap", 12), ("straight", 40),
            ("turntable",), ("straight", 30), ("turret", 11, 20), ("crates", -9.5, 18), ("turn", -45, 40),
            ("straight", 40), ("cube", 4, 0), ("barrel", 5, 20), ("barrel", -5, 40), ("straight", 60),
            ("checkpoint",), ("turn", 50, 40), ("straight", 50), ("teleport", 25, 35, 3, -90), ("straight", 50),
            ("barrel", -5, 20), ("barrel", 5, 40), ("straight", 70), ("turn", 40, 45), ("straight", 60),
        ],
    },
]

# Scenes for the tests, outside the catalogue. FallTest: a checkpoint, then the
# road ends at an open drop (a car held on the throttle falls off after the
# checkpoint), and a finish beyond it.
TEST_STAGES = [
    {
        "scene": "FallTest", "seed": 99, "theme": SNOW_THEME, "width": 14,
        "pieces": [("straight", 30), ("checkpoint",), ("straight", 25), ("gap", 40), ("straight", 20)],
    },
]

