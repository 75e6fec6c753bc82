// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of the asset pack's objects, in index order: the name (also
// the object's name inside the pack), its kind (asset::Kind), and a
// bitmap's width and height (STONE_W x STONE_H: the board's cell).  QUARVELIN_ASSETS(X) calls X once per object;
// assets.h makes the index enum from it, assets.cpp the table of shapes,
// and the pack builder and the tests walk that table.  To add an object,
// take an UNUSED_ row or add a row at the end.
#ifndef QUARVELIN_ASSET_LIST_H
#define QUARVELIN_ASSET_LIST_H

// clang-format off
#define QUARVELIN_ASSETS(X)                                                                       \
    X(FIGURE_POSE0,       RgbaBitmap, 65, 94)    /* intro figure, standing; also help page 6 */   \
    X(FIGURE_POSE1,       RgbaBitmap, 65, 94)    /* intro figure, arms half up */                 \
    X(FIGURE_POSE2,       RgbaBitmap, 65, 94)    /* intro figure, arms up */                      \
    X(ALERT_BACKGROUND,   Bitmap32, 256, 384)    /* message-box panel */                          \
    X(PLAY_SCREEN,        Bitmap32, 640, 480)    /* board, preview frame, counters */             \
    X(COUNTER_FONT,       ColourFont, 0, 0)                                                       \
    X(PLAY_PALETTE,       Palette, 0, 0)         /* colours of COUNTER_FONT */                    \
    X(ROW_DELETE_1,       RgbaBitmap, STONE_W, STONE_H) /* a stone vanishing in a row: */     \
    X(ROW_DELETE_2,       RgbaBitmap, STONE_W, STONE_H) /* eight pictures, one drawn at */    \
    X(ROW_DELETE_3,       RgbaBitmap, STONE_W, STONE_H) /* random each time */                \
    X(ROW_DELETE_4,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(ROW_DELETE_5,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(ROW_DELETE_6,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(ROW_DELETE_7,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(ROW_DELETE_8,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(RING_DELETE_1,      RgbaBitmap, STONE_W, STONE_H) /* a stone vanishing in a hexagon: */ \
    X(RING_DELETE_2,      RgbaBitmap, STONE_W, STONE_H) /* four pictures */                   \
    X(RING_DELETE_3,      RgbaBitmap, STONE_W, STONE_H)                                       \
    X(RING_DELETE_4,      RgbaBitmap, STONE_W, STONE_H)                                       \
    X(BEEP_SAMPLE,        Sample, 0, 0)          /* each of the last five seconds */              \
    X(STONE_RED,          RgbaBitmap, STONE_W, STONE_H) /* stone types 1 to 9, in order */    \
    X(STONE_GREEN,        RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_BLUE,         RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_YELLOW,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_PURPLE,       RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_CYAN,         RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_RAINBOW,      RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_BLACK,        RgbaBitmap, STONE_W, STONE_H)                                       \
    X(STONE_WHITE,        RgbaBitmap, STONE_W, STONE_H)                                       \
    X(HELP_ROW,           RgbaBitmap, 64, 89)    /* help page 1: a row of three */                \
    X(HELP_DIAGONAL_ROW,  RgbaBitmap, 49, 137)   /* help page 1: a row on a slant */              \
    X(HELP_RING,          RgbaBitmap, 65, 101)   /* help page 1: a hexagon */                     \
    X(HELP_SPECIALS,      RgbaBitmap, 67, 98)    /* help page 3: the special stones */            \
    X(HELP_BUILD_A,       RgbaBitmap, 67, 159)   /* help page 4: building a hexagon */            \
    X(HELP_BUILD_B,       RgbaBitmap, 67, 159)                                                    \
    X(HELP_TITLE,         RgbaBitmap, 296, 116)                                                   \
    X(UNUSED_36,          Unused, 0, 0)                                                           \
    X(LEVEL_DONE_SAMPLE,  Sample, 0, 0)                                                           \
    X(BLINK_OPEN,         RgbaBitmap, 140, 140)  /* intro portrait; also help page 6 */           \
    X(BLINK_SHUT,         RgbaBitmap, 140, 140)                                                   \
    X(MENU_TITLE,         RgbaBitmap, 296, 116)                                                   \
    X(BUTTON_FONT,        ColourFont, 0, 0)      /* button labels, message-box heading */         \
    X(BUTTON_PALETTE,     Palette, 0, 0)                                                          \
    X(SMALL_FONT,         ColourFont, 0, 0)      /* key fields, help buttons */                   \
    X(KEY_PALETTE,        Palette, 0, 0)                                                          \
    X(GAME_MUSIC,         Midi, 0, 0)                                                             \
    X(UNUSED_46,          Unused, 0, 0)                                                           \
    X(BACKGROUND_TILE,    Bitmap32, 64, 64)                                                       \
    X(BUTTON_TILE,        Bitmap32, 48, 48)                                                       \
    X(STAGE,              RgbaBitmap, 231, 107)  /* intro stage; also help page 6 */              \
    X(RING_SAMPLE,        Sample, 0, 0)                                                           \
    X(SETTINGS_TITLE,     RgbaBitmap, 296, 116)                                                   \
    X(PREVIEW_MUSIC,      Midi, 0, 0)            /* music-volume slider preview */                \
    X(TEXT_FONT,          ColourFont, 0, 0)      /* labels, message lines, help texts */          \
    X(TEXT_PALETTE,       Palette, 0, 0)                                                          \
    X(TEN_SECONDS_SAMPLE, Sample, 0, 0)                                                           \
    X(TICK_SAMPLE,        Sample, 0, 0)          /* looped from ten seconds on */                 \
    X(UNUSED_57,          Unused, 0, 0)                                                           \
    X(INTRO_MASK,         Bitmap8, 535, 273)     /* 8-bit alpha mask of the intro reveal */       \
    X(INTRO_BAND,         Bitmap32, 400, 61)     /* its top-left pixel is the intro background */ \
    X(ROW_SAMPLE,         Sample, 0, 0)                                                           \
    X(SFX_PREVIEW_SAMPLE, Sample, 0, 0)                                                           \
    X(LEVEL_LOST_SAMPLE,  Sample, 0, 0)
// clang-format on

#endif
