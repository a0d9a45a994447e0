"""The stages, in catalogue order of rising difficulty. Each piece is laid
down along the centreline: ("straight", metres[, rise]), ("turn", degrees
clockwise, radius), ("surface", name), ("width", metres), ("checkpoint",),
("cube", sideways offset[, ahead]), ("booster", length, multiplier),
("bombpatch", sideways offset, length[, width])."""

SNOW_THEME = {"valley": "materials/stage/valley_snow", "tree": "materials/stage/pine", "rock": "materials/stage/rock",
              "hill": "materials/stage/hill_snow", "trees": 160,
              "environment": {"fogColor": "#DCE8F2", "skyTopColor": "#6FA8DC", "skyHorizonColor": "#E3EEF7"}}
ICE_THEME = {"valley": "materials/stage/valley_ice", "tree": "materials/stage/pine_frost", "rock": "materials/stage/rock_ice",
             "hill": "materials/stage/hill_ice", "trees": 120,
             "environment": {"fogColor": "#CFE7F0", "skyTopColor": "#4D8FC4", "skyHorizonColor": "#D5EEF5"}}
EMBER_THEME = {"valley": "materials/stage/valley_ember", "tree": "materials/stage/pine_dark", "rock": "materials/stage/rock_dark",
               "hill": "materials/stage/hill_ember", "trees": 110,
               "environment": {"fogColor": "#F1D9C8", "skyTopColor": "#D9825B", "skyHorizonColor": "#F6E0CC"}}

STAGES = [
    {
        "scene": "Stage01", "seed": 11, "theme": SNOW_THEME, "width": 16,
        "pieces": [
            ("straight", 80), ("cube", 4, 0), ("turn", 60, 40), ("straight", 70), ("turn", -60, 45), ("straight", 60),
            ("checkpoint",), ("turn", -90, 35), ("straight", 60), ("cube", -5, 0), ("booster", 6, 1.4),
            ("straight", 90), ("turn", 90, 40), ("straight", 60), ("checkpoint",), ("turn", 45, 50),
            ("straight", 70), ("cube", 5, 0), ("turn", -45, 50), ("straight", 60), ("turn", 30, 60), ("straight", 80),
        ],
    },
    {
        "scene": "Stage02", "seed": 22, "theme": ICE_THEME, "width": 15,
        "pieces": [
            ("straight", 60), ("surface", "ice"), ("straight", 50), ("surface", "snow"), ("cube", -4, 0),
            ("turn", 90, 30), ("straight", 60), ("checkpoint",), ("surface", "ice"), ("turn", -60, 45),
            ("surface", "snow"), ("straight", 50), ("cube", 4, 0), ("turn", -60, 35), ("straight", 50),
            ("checkpoint",), ("surface", "blockice"), ("straight", 40), ("surface", "snow"),
            ("turn", 90, 35), ("straight", 60), ("surface", "ice"), ("straight", 40), ("surface", "snow"),
            ("checkpoint",), ("turn", -45, 40), ("straight", 60), ("cube", 0, 0), ("turn", 45, 40), ("straight", 60),
        ],
    },
    {
        "scene": "Stage03", "seed": 33, "theme": EMBER_THEME, "width": 14,
        "pieces": [
            ("straight", 50), ("booster", 6, 1.5), ("straight", 50), ("turn", 120, 28), ("cube", 3, 0),
            ("straight", 40), ("bombpatch", 4.2, 24), ("straight", 30), ("bombpatch", -4.2, 24), ("straight", 30),
            ("checkpoint",), ("turn", -120, 28), ("straight", 50), ("cube", -3, 0), ("surface", "ice"),
            ("turn", 70, 40), ("surface", "snow"), ("straight", 80), ("checkpoint",),
            ("turn", -70, 32), ("booster", 6, 1.5), ("straight", 60), ("straight", 1), ("turn", 50, 45),
            ("straight", 50), ("checkpoint",), ("turn", -50, 45), ("straight", 60), ("cube", 0, 0), ("straight", 50),
        ],
    },
]
