#!/usr/bin/env python3
"""Do the rule tests notice a changed rule? One change at a time to the
game's sources, each built and run against the rule tests.

    tools/mutation_survey.py                   # every change in the table
    tools/mutation_survey.py --only roll       # the changes whose name holds "roll"
    tools/mutation_survey.py --list            # the table, nothing built
    tools/mutation_survey.py --report out.md   # also a table to read afterwards

The survey never touches the tree it is run from: it copies the working tree
(tracked files and untracked ones git does not ignore, so uncommitted work is
surveyed too) into a scratch folder of its own, or exports a commit with
--rev, and configures a build there. So it can run while someone works.

For each change: apply it, rebuild the test programs, run the rule tests
(--tests). A change some test fails on is caught; one that every test passes
survived. A survivor is then run against the wider set (--then), so the
report tells a change no test notices from one only the slow tests notice.
A change that no longer applies (the code moved or was renamed) is listed as
stale, not counted either way: bring its line in the table up to date.

A survivor is one of two things: a change that cannot matter (the game does
the same with it in every state it can reach; say why in its note), or a
rule that no test pins yet. This is a tool for engineers, not a test.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Optional

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The rule tests: quick ones, most of them in process. Turns holds the turn
# table to the turns the steering and the swing can reach, so a change to
# either shows there too.
RULE_TESTS = (r"^(Rules[A-Za-z]*|FieldTest|Flight|Settings|Texts|ScoreParsing|ScoreFile"
              r"|Turns|Geometry)\.")
# The rest of the suites that hold rules, replays through the tool among them.
WIDER_TESTS = (r"^(FlightReplay|ScoreFileRewrite|ScoreRuns|StartUp|Phases|DeathSequence"
               r"|SoundTriggers)\.")
# The programs those suites live in: built for every change, and for a survivor.
TARGETS = ["rules_test", "play_test", "screens_test", "scores_test", "core_test"]
WIDER_TARGETS = ["play_test", "scores_test", "shell_test", "scorefile_test", "sound_test"]


@dataclass
class Change:
    name: str
    file: str      # where the text is; searched for in all of src/ when not found there
    before: str
    after: str
    note: str = ""  # why a survivor cannot matter, when it cannot
    nth: Optional[int] = None  # which occurrence, when `before` is not unique


C = Change
CHANGES = [
    # ------------------------------------------------------------ the field
    C("roll modulus 149", "src/core/field.cpp", "gapRolls = 150;", "gapRolls = 149;"),
    C("roll offset +1", "src/core/field.cpp", "gapRoll = random.next() % gapRolls;",
      "gapRoll = random.next() % gapRolls + 1;"),
    C("bars 4 px per roll", "src/core/field.cpp", "gapStep = 5;", "gapStep = 4;"),
    C("right bar 301 further", "src/core/field.cpp", "rightBarGap = 300;", "rightBarGap = 301;"),
    C("rightShift 1051", "src/core/field.hpp", "rightShift{1050}", "rightShift{1051}"),
    C("leftBase -595", "src/core/field.hpp", "leftBase{-600}", "leftBase{-595}"),
    C("scrollSpeed 6", "src/core/field.hpp", "scrollSpeed{5}", "scrollSpeed{6}"),
    C("start height of row 0 -405", "src/core/field.cpp", "{-400, -1100, -1800}",
      "{-405, -1100, -1800}"),
    C("start height of row 2 -1795", "src/core/field.cpp", "{-400, -1100, -1800}",
      "{-400, -1100, -1795}"),
    C("recycle height -1095", "src/core/field.cpp", "recycleHeight = -1100.0f",
      "recycleHeight = -1095.0f"),
    C("counted at 800 itself", "src/core/field.cpp", "position.y > countLine",
      "position.y >= countLine"),
    C("count line 805", "src/core/field.cpp", "countLine = 800.0f", "countLine = 805.0f"),
    C("recycled at 1080 itself", "src/core/field.cpp", "position.y > recycleLine",
      "position.y >= recycleLine"),
    C("recycle line 1084", "src/core/field.cpp", "recycleLine = 1080.0f", "recycleLine = 1084.0f",
      "equivalent: rows sit on multiples of 5 (from -400, -1100, -1800 in steps of 5), so no "
      "row is ever at 1081 to 1084"),
    C("recycled row not cleared", "src/core/field.cpp",
      "recycleRow(row);\n            rowCounted[row] = false;", "recycleRow(row);"),
    C("third look from 36", "src/core/field.cpp", "lastScore >= 37 && lastScore <= 40",
      "lastScore >= 36 && lastScore <= 40"),
    C("third look to 41", "src/core/field.cpp", "lastScore >= 37 && lastScore <= 40",
      "lastScore >= 37 && lastScore <= 41"),
    C("first look from 8", "src/core/field.cpp", "lastScore >= 7 && lastScore <= 10",
      "lastScore >= 8 && lastScore <= 10"),
    C("first look to 9", "src/core/field.cpp", "lastScore >= 7 && lastScore <= 10",
      "lastScore >= 7 && lastScore < 10"),
    C("second look from 16", "src/core/field.cpp", "lastScore >= 17 && lastScore <= 20",
      "lastScore >= 16 && lastScore <= 20"),
    C("second look to 21", "src/core/field.cpp", "lastScore >= 17 && lastScore <= 20",
      "lastScore >= 17 && lastScore <= 21"),
    C("fourth look from 96", "src/core/field.cpp", "lastScore >= 97 && lastScore <= 100",
      "lastScore >= 96 && lastScore <= 100"),
    C("fourth look to 101", "src/core/field.cpp", "lastScore >= 97 && lastScore <= 100",
      "lastScore >= 97 && lastScore <= 101"),
    C("fourth band gives look 3", "src/core/field.cpp", "lastScore <= 100) return 4;",
      "lastScore <= 100) return 3;"),
    C("look rows 31 px apart", "src/core/field.hpp", "barLookHeight = 32;", "barLookHeight = 31;"),
    C("look 501 px wide", "src/core/field.cpp", "barLookWidth = 500;", "barLookWidth = 501;"),
    C("only the right bar takes the look", "src/core/field.cpp",
      "        leftBars[row].rect = barLooks[look];\n", ""),
    C("bars at scale 2 x 2.1", "src/core/field.cpp", "leftBars[row].scale = {barScale, barScale};",
      "leftBars[row].scale = {barScale, 2.1f};"),
    C("ground at x 286", "src/core/field.cpp", "groundX = 285.0f", "groundX = 286.0f"),
    C("ground rests at 861", "src/core/field.cpp", "groundRestY = 860.0f", "groundRestY = 861.0f"),
    C("ground stops at 1523", "src/core/field.cpp", "groundGoneY = 1520.0f", "groundGoneY = 1523.0f"),
    C("ground still moves at 1520", "src/core/field.cpp", "ground.position.y < groundGoneY",
      "ground.position.y <= groundGoneY"),
    C("ground slides 4 px", "src/core/field.cpp", "static_cast<float>(scrollSpeed - 2)",
      "static_cast<float>(scrollSpeed - 1)"),
    C("left bar never hits", "src/core/field.cpp",
      "        if (intersects(craftBounds, leftBarBounds[row])) return true;\n", ""),
    C("right bar never hits", "src/core/field.cpp",
      "        if (intersects(craftBounds, rightBarBounds[row])) return true;\n", ""),
    C("hammers on easy", "src/core/field.cpp", "        if (difficulty > 0) {",
      "        if (difficulty >= 0) {"),
    C("no hammers on medium", "src/core/field.cpp", "        if (difficulty > 0) {",
      "        if (difficulty > 1) {"),
    C("left hammer never hits", "src/core/field.cpp",
      "            if (intersects(craftBounds, leftHammerBounds[row])) return true;\n", ""),
    C("right hammer never hits", "src/core/field.cpp",
      "            if (intersects(craftBounds, rightHammerBounds[row])) return true;\n", ""),
    C("hammers drawn on easy", "src/core/field.cpp", "    if (difficulty > 0)\n        for",
      "    if (difficulty >= 0)\n        for"),
    C("left hammer 949 along", "src/core/field.cpp", "leftHammerX = 950.0f", "leftHammerX = 949.0f"),
    C("left hammer 67 down", "src/core/field.cpp", "leftBars[row].position.y + hammerDrop",
      "leftBars[row].position.y + hammerDrop + 1.0f"),
    C("right hammer 47 along", "src/core/field.cpp", "rightHammerX = 48.0f", "rightHammerX = 47.0f"),
    C("right hammer 67 down", "src/core/field.cpp", "rightBars[row].position.y + hammerDrop",
      "rightBars[row].position.y + hammerDrop + 1.0f"),
    C("hammer places rounded to the nearest", "src/core/field.cpp", "leftHammerX = 950.0f",
      "leftHammerX = 950.5f",
      "equivalent in the game: bars only ever stand on whole pixels (whole rolls, whole-pixel "
      "moves), where truncating and rounding agree"),
    C("hammer pivot 5 above", "src/core/field.cpp", "hammer.origin = {14.0f, -6.0f};",
      "hammer.origin = {14.0f, -5.0f};"),
    C("hammer pivot 15 in", "src/core/field.cpp", "hammer.origin = {14.0f, -6.0f};",
      "hammer.origin = {15.0f, -6.0f};"),
    C("hammers at scale 3 x 2", "src/core/field.cpp", "hammer.scale = {hammerScale, hammerScale};",
      "hammer.scale = {hammerScale, 2.0f};"),
    C("medium swing step 0.2", "src/core/field.cpp", "{0.0f, 0.25f, 0.3f}", "{0.0f, 0.2f, 0.3f}"),
    C("hard swing step 0.35", "src/core/field.cpp", "{0.0f, 0.25f, 0.3f}", "{0.0f, 0.25f, 0.35f}"),
    C("easy swing step 0.1", "src/core/field.cpp", "{0.0f, 0.25f, 0.3f}", "{0.1f, 0.25f, 0.3f}",
      "equivalent: easy never swings (no hammers on easy)"),
    C("top turn at 40 itself", "src/core/field.cpp",
      "if (swingAngle > swingTurn) swingRising = false;",
      "if (swingAngle >= swingTurn) swingRising = false;"),
    C("top turn at 39", "src/core/field.cpp", "if (swingAngle > swingTurn) swingRising = false;",
      "if (swingAngle > swingTurn - 1.0f) swingRising = false;"),
    C("bottom turn past -40", "src/core/field.cpp",
      "if (swingAngle <= -swingTurn) swingRising = true;",
      "if (swingAngle < -swingTurn) swingRising = true;"),
    C("rising only below 40", "src/core/field.cpp", "swingLimit = 41.0f;", "swingLimit = 40.0f;"),
    C("falling only above -40", "src/core/field.cpp",
      "} else if (swingAngle > -swingLimit && !swingRising)",
      "} else if (swingAngle > -swingTurn && !swingRising)",
      "equivalent: the step that takes a falling swing to -40 or below turns it rising at once, "
      "so a falling swing is never at or below -40 when the test is made"),
    C("swing starts rising", "src/core/field.hpp", "bool swingRising{false};",
      "bool swingRising{true};"),
    C("hammer 0 not turned", "src/core/field.cpp",
      "for (int i = 0; i < 6; ++i) hammerSprites[i].setRotation",
      "for (int i = 1; i < 6; ++i) hammerSprites[i].setRotation"),
    C("fall speed up to 31", "src/core/field.cpp", "lastFallSpeedStep = 29;",
      "lastFallSpeedStep = 30;"),
    C("fall speed starts at 2", "src/core/field.hpp", "fallSpeed{1}", "fallSpeed{2}"),
    C("ground falls by 4 - fallSpeed", "src/core/field.cpp", "static_cast<float>(5 - fallSpeed)",
      "static_cast<float>(4 - fallSpeed)"),
    C("ground snaps at 860 itself", "src/core/field.cpp", "if (ground.position.y < groundRestY)",
      "if (ground.position.y <= groundRestY)",
      "equivalent: snapping a ground at 860 to 860 leaves it where it is"),
    C("left hammers stay in the fall", "src/core/field.cpp",
      "        hammers[row].move(0.0f, rise);\n", ""),
    C("right bars stay in the fall", "src/core/field.cpp",
      "        rightBars[row].move(0.0f, rise);\n", ""),
    C("fall over at or above 860", "src/core/field.cpp",
      "return ground.position.y == groundRestY;",
      "return ground.position.y <= groundRestY + 1;"),
    # ------------------------------------------------------------ the flight
    C("tilt right bound 23", "src/core/flight.cpp", "if (tilt <= 24) tilt", "if (tilt <= 23) tilt"),
    C("tilt right bound 27", "src/core/flight.cpp", "if (tilt <= 24) tilt", "if (tilt <= 27) tilt"),
    C("tilt right step 4", "src/core/flight.cpp", "tilt = static_cast<std::int16_t>(tilt + 3)",
      "tilt = static_cast<std::int16_t>(tilt + 4)"),
    C("tilt left bound -23", "src/core/flight.cpp", "if (tilt >= -24) tilt",
      "if (tilt >= -23) tilt"),
    C("tilt left bound past -24", "src/core/flight.cpp", "if (tilt >= -24) tilt",
      "if (tilt > -24) tilt"),
    C("tilt left step 2", "src/core/flight.cpp", "tilt = static_cast<std::int16_t>(tilt - 3)",
      "tilt = static_cast<std::int16_t>(tilt - 2)"),
    C("speed right up to the cap itself", "src/core/flight.cpp",
      "if (driftSpeed < cap) driftSpeed += accel;", "if (driftSpeed <= cap) driftSpeed += accel;"),
    C("speed left down to the cap itself", "src/core/flight.cpp",
      "if (driftSpeed > -cap) driftSpeed -= accel;", "if (driftSpeed >= -cap) driftSpeed -= accel;"),
    C("steering right keeps facingLeft", "src/core/flight.cpp", "    facingLeft = false;\n}", "}"),
    C("easy cap 9", "src/core/game.hpp", "driftSpeedCaps[3]{8, 8, 9}", "driftSpeedCaps[3]{9, 8, 9}"),
    C("medium cap 9", "src/core/game.hpp", "driftSpeedCaps[3]{8, 8, 9}",
      "driftSpeedCaps[3]{8, 9, 9}"),
    C("hard cap 8", "src/core/game.hpp", "driftSpeedCaps[3]{8, 8, 9}", "driftSpeedCaps[3]{8, 8, 8}"),
    C("easy accel 0.9", "src/core/game.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{0.9f, 0.8f, 0.5f}"),
    C("medium accel 0.7", "src/core/game.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{1.0f, 0.7f, 0.5f}"),
    C("hard accel 0.6", "src/core/game.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{1.0f, 0.8f, 0.6f}"),
    C("tumble stops at 180", "src/core/flight.cpp", "return tilt <= 179 ?", "return tilt <= 180 ?"),
    C("tumble stops before 179", "src/core/flight.cpp", "return tilt <= 179 ?",
      "return tilt < 179 ?"),
    C("tumble step 6", "src/core/flight.cpp", "static_cast<std::int16_t>(tilt + 7)",
      "static_cast<std::int16_t>(tilt + 6)"),
    C("left wall 301", "src/core/flight.hpp", "leftWallX = 300.0f", "leftWallX = 301.0f"),
    C("right wall 1636", "src/core/flight.hpp", "rightWallX = 1635.0f", "rightWallX = 1636.0f"),
    C("left wall itself outside", "src/core/flight.hpp", "x >= leftWallX", "x > leftWallX"),
    C("right wall itself outside", "src/core/flight.hpp", "x <= rightWallX", "x < rightWallX"),
    C("run starts at y 801", "src/core/flight.hpp", "craftRunY = 800.0f;", "craftRunY = 801.0f;"),
    C("run starts at x 951", "src/core/flight.cpp",
      "game.craft.position = {craftWaitingX, craftRunY};",
      "game.craft.position = {craftWaitingX + 1.0f, craftRunY};"),
    C("start press latches", "src/core/flight.cpp",
      "    game.waitingToStart = false;\n}\n\nvoid flyRunFrame",
      "    game.pressLatch = true;\n    game.waitingToStart = false;\n}\n\nvoid flyRunFrame"),
    C("a held press flips again", "src/core/flight.cpp",
      "if (keys.pressDown() && !game.pressLatch) {", "if (keys.pressDown()) {"),
    C("the latch never clears in a run", "src/core/flight.cpp",
      "        if (!keys.pressDown()) game.pressLatch = false;\n", ""),
    # A flip to the right shows its picture, then latches: the latch goes.
    C("flip to the right does not latch", "src/core/flight.cpp",
      "            showCraftPicture(game, 0);\n            game.pressLatch = true;\n",
      "            showCraftPicture(game, 0);\n"),
    C("the latch never clears on the menu", "src/core/shell.cpp",
      "    } else if (!keys.pressDown()) {\n        game.pressLatch = false;",
      "    } else if (false) {\n        game.pressLatch = false;"),
    C("a run starts from the settings screen", "src/core/shell.cpp",
      "if (game.inMainMenu && keys.pressDown() && !game.pressLatch)",
      "if (keys.pressDown() && !game.pressLatch)"),
    C("animation tick 0.12 s", "src/core/flight.hpp", "animationTickUs = 100000;",
      "animationTickUs = 120000;"),
    C("animation tick at 0.1 s itself", "src/core/flight.cpp",
      "game.animElapsedUs > animationTickUs", "game.animElapsedUs >= animationTickUs",
      "equivalent: time moves in frames of 16667 us (the replay) or of whatever the machine "
      "gives (the game); an elapsed time of exactly 100000 us is never sampled on the frame grid"),
    C("craft sinks until 895", "src/core/flight.cpp", "tumbleFloor = 885.0f", "tumbleFloor = 895.0f"),
    C("craft sinks until 881", "src/core/flight.cpp", "tumbleFloor = 885.0f", "tumbleFloor = 881.0f",
      "equivalent: the sinking craft is at 800 + 10k, and 880 < 881 as 880 < 885; 890 is "
      "below neither"),
    C("craft sinks 9 px a step", "src/core/flight.cpp", "tumbleSink = 10.0f", "tumbleSink = 9.0f"),
    C("craft back at y 566 after a death", "src/core/flight.hpp", "craftWaitingY = 565.0f;",
      "craftWaitingY = 566.0f;"),
    C("tilt kept after a death", "src/core/shell.cpp",
      "    game.tilt = 0;\n    game.driftSpeed = 2.0f;", "    game.driftSpeed = 2.0f;"),
    C("speed 2.5 after a death", "src/core/shell.cpp",
      "    game.tilt = 0;\n    game.driftSpeed = 2.0f;",
      "    game.tilt = 0;\n    game.driftSpeed = 2.5f;"),
    C("craft pivot 6 above", "src/core/shell.cpp", "game.craft.origin = {11.0f, -5.0f};",
      "game.craft.origin = {11.0f, -6.0f};"),
    C("craft at scale 3 x 2", "src/core/shell.cpp", "game.craft.scale = {3.0f, 3.0f};",
      "game.craft.scale = {3.0f, 2.0f};"),
    C("craft frame 1 a pixel on", "src/core/shell.cpp", "game.craftFrames[1] = {22, 0, 22, 22};",
      "game.craftFrames[1] = {23, 0, 22, 22};"),
    C("walls tested before the move", "src/core/shell.cpp",
      "const bool alive = insideShaft(game.craft.position.x) && !hit;",
      "const bool alive = insideShaft(game.craftBounds.left + 33.0f) && !hit;"),
    # ------------------------------------------------------------ the screens' keys
    C("Return after 0.05 s", "src/core/screens.cpp", "enterSpacingUs = 100000;",
      "enterSpacingUs = 50000;"),
    C("Return after 0.15 s", "src/core/screens.cpp", "enterSpacingUs = 100000;",
      "enterSpacingUs = 150000;"),
    C("settings keys after 0.1 s", "src/core/screens.cpp", "settingsKeySpacingUs = 200000;",
      "settingsKeySpacingUs = 100000;"),
    C("settings keys after 0.25 s", "src/core/screens.cpp", "settingsKeySpacingUs = 200000;",
      "settingsKeySpacingUs = 250000;"),
    C("BackSpace alone after 0.1 s", "src/core/screens.cpp",
      "if (keys.backSpace && game.menuKeyElapsedUs > settingsKeySpacingUs)",
      "if (keys.backSpace && game.menuKeyElapsedUs > enterSpacingUs)"),
    C("Return at 0.1 s itself", "src/core/screens.cpp", "game.menuKeyElapsedUs > enterSpacingUs",
      "game.menuKeyElapsedUs >= enterSpacingUs",
      "equivalent: menu times are sampled on the frame grid (16667 us a frame in the replay), "
      "never at exactly 100000 us"),
    C("arrows at 0.2 s itself", "src/core/screens.cpp",
      "    if (game.menuKeyElapsedUs > settingsKeySpacingUs) {",
      "    if (game.menuKeyElapsedUs >= settingsKeySpacingUs) {",
      "equivalent: as for Return, never exactly 200000 us on the frame grid"),
    C("Return does not restart the clock", "src/core/screens.cpp",
      "        game.menuKeyClockStartUs = nowUs;\n        game.hintString = settingsHint;",
      "        game.hintString = settingsHint;"),
    C("BackSpace does not restart the clock", "src/core/screens.cpp",
      "        game.menuKeyClockStartUs = nowUs;\n        game.hintString = mainMenuHint;",
      "        game.hintString = mainMenuHint;"),
    C("an arrow does not restart the clock", "src/core/screens.cpp",
      "            game.menuKeyClockStartUs = nowUs;\n            game.selectedRow",
      "            game.selectedRow"),
    C("harder than hard", "src/core/screens.cpp", "rows.difficultyChoice < 2 && keys.right",
      "rows.difficultyChoice <= 2 && keys.right"),
    C("easier than easy", "src/core/screens.cpp", "rows.difficultyChoice > 0 && keys.left",
      "rows.difficultyChoice >= 0 && keys.left"),
    C("effects above 100 %", "src/core/screens.cpp", "rows.sfxLevel < 4 && keys.right",
      "rows.sfxLevel <= 4 && keys.right"),
    C("effects below 0 %", "src/core/screens.cpp", "rows.sfxLevel > 0 && keys.left",
      "rows.sfxLevel >= 0 && keys.left"),
    C("music above 100 %", "src/core/screens.cpp", "rows.musicLevel < 4 && keys.right",
      "rows.musicLevel <= 4 && keys.right"),
    C("music below 0 %", "src/core/screens.cpp", "rows.musicLevel > 0 && keys.left",
      "rows.musicLevel >= 0 && keys.left"),
    C("Down on row 0 to row 2", "src/core/screens.cpp",
      "if (keys.down) rows.selectedRow = 1, changed = true;",
      "if (keys.down) rows.selectedRow = 2, changed = true;"),
    C("Up on row 1 to row 1", "src/core/screens.cpp",
      "if (upTaken) rows.selectedRow = 0, changed = true;",
      "if (upTaken) rows.selectedRow = 1, changed = true;"),
    C("Up and Down on row 1 to row 2", "src/core/screens.cpp", "rows.selectedRow = upTaken ? 1 : 2",
      "rows.selectedRow = upTaken ? 2 : 2"),
    C("Up on row 2 to row 0", "src/core/screens.cpp",
      "if (keys.up) rows.selectedRow = 1, changed = true;",
      "if (keys.up) rows.selectedRow = 0, changed = true;"),
    C("Down on row 0 is no change", "src/core/screens.cpp",
      "if (keys.down) rows.selectedRow = 1, changed = true;",
      "if (keys.down) rows.selectedRow = 1;"),
    C("Left on row 2 is no change", "src/core/screens.cpp",
      "if (rows.musicLevel > 0 && keys.left) --rows.musicLevel, changed = true;",
      "if (rows.musicLevel > 0 && keys.left) --rows.musicLevel;"),
    C("Left before Right on row 0", "src/core/screens.cpp",
      "            if (rows.difficultyChoice < 2 && keys.right) ++rows.difficultyChoice, changed = true;\n"
      "            if (rows.difficultyChoice > 0 && keys.left) --rows.difficultyChoice, changed = true;\n",
      "            if (rows.difficultyChoice > 0 && keys.left) --rows.difficultyChoice, changed = true;\n"
      "            if (rows.difficultyChoice < 2 && keys.right) ++rows.difficultyChoice, changed = true;\n"),
    C("the new difficulty not put in effect", "src/core/screens.cpp",
      "    game.difficulty = game.difficultyChoice;\n", ""),
    # The core's palette has no cyan of its own; the same colour, spelt out.
    C("the selected row not Blue", "src/core/screens.cpp", "? colors::blue : colors::black",
      "? Color{0, 255, 255, 255} : colors::black"),
    # ------------------------------------------------------------ the score file
    C("an equal score is a new best", "src/core/scores.cpp",
      "if (game.score > game.bestScores[d])", "if (game.score >= game.bestScores[d])"),
    C("a new best is not stored", "src/core/scores.cpp",
      "        game.bestScores[d] = game.score;\n", ""),
    C("a new best does not ask for a rewrite", "src/core/scores.cpp",
      "        game.bestScoresChanged = true;\n        game.newHighScore = true;",
      "        game.newHighScore = true;"),
    C("no best is ever new", "src/core/scores.cpp",
      "        game.newHighScore = true;\n    } else {",
      "        game.newHighScore = false;\n    } else {"),
    C("the rewrite flag stays set on the menu", "src/core/shell.cpp",
      "    game.bestScoresChanged = false;\n    drawText", "    drawText"),
    # A new best is stored as the run ends: the death's first picture asks
    # the back-end to store it, and this skips the asking.
    C("no rewrite after a new best", "src/core/shell.cpp", "if (game.bestScoresChanged) {",
      "if (false) {"),
    C("a fresh file of two lines", "src/system/scorefile.cpp",
      'writeAllAt0(created, "0\\n0\\n0\\n");', 'writeAllAt0(created, "0\\n0\\n");'),
    C("an empty line reads 0", "src/core/scores.cpp", "std::int32_t value = previous;",
      "std::int32_t value = 0;"),
    C("the menu reads only two lines", "src/core/scores.cpp",
      "for (int d = 0; d < 3; ++d)\n        game.bestScores[d] = parseBestScore",
      "for (int d = 0; d < 2; ++d)\n        game.bestScores[d] = parseBestScore"),
    C("no read before the first frame", "src/core/shell.cpp",
      "        readScoreFile(game, sample.scoreFile);\n        game.bestScoresChanged = false;\n    }",
      "        game.bestScoresChanged = false;\n    }"),
]


def tree_files(root):
    out = subprocess.run(["git", "ls-files", "-z", "-co", "--exclude-standard"], cwd=root,
                         check=True, capture_output=True).stdout
    return [f for f in out.decode().split("\0") if f]


def copy_tree(root, rev, dest):
    if rev:
        archive = subprocess.run(["git", "archive", rev], cwd=root, check=True,
                                 capture_output=True).stdout
        subprocess.run(["tar", "-x", "-C", dest], input=archive, check=True)
        return
    for rel in tree_files(root):
        src = os.path.join(root, rel)
        if not os.path.lexists(src):
            continue  # deleted in the working tree, not yet in git
        os.makedirs(os.path.dirname(os.path.join(dest, rel)), exist_ok=True)
        shutil.copy2(src, os.path.join(dest, rel), follow_symlinks=False)


def locate(tree, change):
    """The file and offset where `change` applies, or an error text."""
    candidates = [change.file] if os.path.exists(os.path.join(tree, change.file)) else []
    if not candidates or change.before not in read(os.path.join(tree, change.file)):
        candidates = []
        for folder, _, names in os.walk(os.path.join(tree, "src")):
            for name in names:
                if name.endswith((".cpp", ".hpp")):
                    path = os.path.join(folder, name)
                    if change.before in read(path):
                        candidates.append(os.path.relpath(path, tree))
    if len(candidates) != 1:
        return None, None, "text found in %d files" % len(candidates)
    text = read(os.path.join(tree, candidates[0]))
    starts = [m.start() for m in re.finditer(re.escape(change.before), text)]
    if change.nth is None and len(starts) != 1:
        return None, None, "text found %d times in %s" % (len(starts), candidates[0])
    index = change.nth or 0
    if index >= len(starts):
        return None, None, "no occurrence %d in %s" % (index, candidates[0])
    return candidates[0], starts[index], None


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(cmd, cwd, timeout, env=None):
    """Runs `cmd` in a session of its own; on a timeout, stops that session."""
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True, text=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out, False
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return None, out, True


def build(tree, build_dir, targets, jobs):
    code, out, _ = run(["cmake", "--build", build_dir, "-j", str(jobs), "--target"] + targets,
                       tree, 3600)
    return code == 0, out


def run_tests(tree, build_dir, regex, jobs, timeout):
    """(ran, failed names, timed out)"""
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    code, out, timed_out = run([os.path.join(tree, "scripts", "with-xvfb.sh"), "ctest",
                                "-R", regex, "-j", str(jobs)], build_dir, timeout, env)
    failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
    total = re.search(r"tests failed out of (\d+)", out)
    if timed_out:
        return (int(total.group(1)) if total else -1), failed, True
    if not total:
        if "No tests were found" in out:
            return 0, [], False
        return -1, ["(ctest said: %s)" % out.strip().splitlines()[-1:]], False
    if code != 0 and not failed:
        failed = ["(ctest failed)"]
    return int(total.group(1)), failed, False


def first_error(out):
    for line in out.splitlines():
        if "error" in line:
            return line.strip()[:160]
    return "build failed"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tests", default=RULE_TESTS, help="ctest -R for the rule tests")
    parser.add_argument("--then", default=WIDER_TESTS,
                        help="ctest -R for the survivors; empty for none")
    parser.add_argument("--targets", default=" ".join(TARGETS),
                        help="programs that hold the rule tests")
    parser.add_argument("--then-targets", default=" ".join(WIDER_TARGETS),
                        help="programs that hold the wider tests")
    parser.add_argument("--from", dest="start", type=int, default=1,
                        help="begin with this change of the table (to resume a survey)")
    parser.add_argument("--only", action="append", default=[],
                        help="only changes whose name holds this text (repeatable)")
    parser.add_argument("--rev", help="survey this commit instead of the working tree")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=1800,
                        help="seconds for one ctest run; longer counts as caught")
    parser.add_argument("--report", help="write a Markdown table of the results here")
    parser.add_argument("--keep", action="store_true", help="keep the scratch tree")
    parser.add_argument("--list", action="store_true", help="list the changes and stop")
    parser.add_argument("--check", action="store_true",
                        help="only say which changes still apply to the tree")
    args = parser.parse_args()

    changes = [c for c in CHANGES if not args.only or any(o in c.name for o in args.only)]
    if args.list or args.check:
        stale = 0
        for c in changes:
            problem = None
            if args.check:
                found, _, problem = locate(ROOT, c)
                # The survey would still find a text that moved to another
                # file, but the table and its report would name the wrong one.
                if not problem and found != c.file:
                    problem = "text is in %s, not in %s" % (found, c.file)
            stale += problem is not None
            print("%-44s %s%s" % (c.name, c.file, ("  STALE: " + problem) if problem else ""))
        return 1 if stale else 0

    scratch = tempfile.mkdtemp(prefix="vantrel-survey-")
    tree = os.path.join(scratch, "tree")
    build_dir = os.path.join(scratch, "build")
    os.makedirs(tree)
    results = []
    try:
        copy_tree(ROOT, args.rev, tree)
        print("survey: tree in %s" % tree, flush=True)
        # A test program the surveyed tree does not have yet (an older commit) is left out.
        def present(names):
            return [t for t in names.split()
                    if os.path.exists(os.path.join(tree, "tests", t + ".cpp"))]
        targets = present(args.targets)
        wider_targets = present(args.then_targets) if args.then else []
        code, out, _ = run(["cmake", "-S", tree, "-B", build_dir,
                            "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], tree, 600)
        if code != 0:
            print(out)
            return 2
        ok, out = build(tree, build_dir, targets + wider_targets, args.jobs)
        if not ok:
            print(out[-3000:])
            return 2
        for label, regex in (("rule tests", args.tests), ("wider tests", args.then)):
            if not regex:
                continue
            ran, failed, timed_out = run_tests(tree, build_dir, regex, args.jobs, args.timeout)
            if ran <= 0 or failed or timed_out:
                print("survey: the %s do not pass unchanged (%d ran, failed: %s)"
                      % (label, ran, ", ".join(failed) or ("timed out" if timed_out else "-")))
                return 2
            print("survey: %d %s pass unchanged" % (ran, label), flush=True)

        for number, change in enumerate(changes, 1):
            if number < args.start:
                continue
            began = time.time()
            rel, at, problem = locate(tree, change)
            if problem:
                results.append((change, "stale", problem, ""))
                print("[%d/%d] %-44s STALE (%s)" % (number, len(changes), change.name, problem),
                      flush=True)
                continue
            path = os.path.join(tree, rel)
            original = read(path)
            with open(path, "w", encoding="utf-8") as f:
                f.write(original[:at] + change.after + original[at + len(change.before):])
            try:
                ok, out = build(tree, build_dir, targets, args.jobs)
                if not ok:
                    result = ("does not build", first_error(out), "")
                else:
                    ran, failed, timed_out = run_tests(tree, build_dir, args.tests, args.jobs,
                                                       args.timeout)
                    if failed or timed_out:
                        result = ("caught", ", ".join(failed) + (" (timed out)" if timed_out else ""), "")
                    elif args.then:
                        ok, out = build(tree, build_dir, wider_targets, args.jobs)
                        ran, failed, timed_out = (
                            run_tests(tree, build_dir, args.then, args.jobs, args.timeout)
                            if ok else (0, ["(the wider tests do not build)"], False))
                        if failed or timed_out:
                            result = ("caught by the wider tests only",
                                      ", ".join(failed) + (" (timed out)" if timed_out else ""), "")
                        else:
                            result = ("SURVIVED", "", change.note)
                    else:
                        result = ("SURVIVED", "", change.note)
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
            results.append((change,) + result)
            print("[%d/%d] %-44s %s %s(%.0f s)%s" % (
                number, len(changes), change.name, result[0],
                ("by " + result[1] + " ") if result[1] else "", time.time() - began,
                ("\n        note: " + result[2]) if result[2] else ""), flush=True)
    finally:
        if args.keep:
            print("survey: kept %s" % scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)

    counts = {}
    for r in results:
        counts[r[1]] = counts.get(r[1], 0) + 1
    print("\nsurvey: " + ", ".join("%d %s" % (n, k) for k, n in sorted(counts.items())))
    for r in results:
        if r[1] == "SURVIVED":
            print("  survived: %s (%s)%s" % (r[0].name, r[0].file,
                                            (": " + r[0].note) if r[0].note else ": NO TEST PINS IT"))
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write("| change | file | result | by / why |\n|---|---|---|---|\n")
            for change, result, by, note in results:
                f.write("| %s | %s | %s | %s |\n" % (change.name, change.file, result,
                                                     (by or note).replace("|", "/")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
