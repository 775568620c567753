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

# The rule tests: quick ones, most of them in process.
RULE_TESTS = r"^(Rules[A-Za-z]*|FieldTest|Flight|Settings|Texts|ScoreParsing|ScoreFile)\."
# The rest of the suites that hold rules, replays through the tool among them.
WIDER_TESTS = (r"^(FlightReplay|ScoreFileRewrite|ScoreRuns|StartUp|Phases|DeathSequence"
               r"|SoundTriggers)\.")
# The programs those suites live in: built for every change, and for a survivor.
TARGETS = ["rules_test", "play_test", "screens_test", "scores_test"]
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
    C("roll modulus 149 at construction", "src/play.cpp",
      "gapRoll = std::rand() % 150;\n        leftBars", "gapRoll = std::rand() % 149;\n        leftBars"),
    C("roll modulus 149 at a recycle", "src/play.cpp",
      "gapRoll = std::rand() % 150;\n    leftBars", "gapRoll = std::rand() % 149;\n    leftBars"),
    C("roll offset +1 at a recycle", "src/play.cpp",
      "gapRoll = std::rand() % 150;\n    leftBars", "gapRoll = std::rand() % 150 + 1;\n    leftBars"),
    C("left bar 4 px per roll at a recycle", "src/play.cpp",
      "setPosition(static_cast<float>(5 * gapRoll + leftBase), recycleHeight)",
      "setPosition(static_cast<float>(4 * gapRoll + leftBase), recycleHeight)"),
    C("right bar 301 further at a recycle", "src/play.cpp",
      "leftBase + rightShift + 300),\n                               recycleHeight",
      "leftBase + rightShift + 301),\n                               recycleHeight"),
    C("right bar 301 further at construction", "src/play.cpp",
      "leftBase + rightShift + 300),\n                                   height",
      "leftBase + rightShift + 301),\n                                   height"),
    C("leftBase -595 at construction", "src/play.cpp", "    leftBase = -600;", "    leftBase = -595;"),
    C("rightShift 1051 at construction", "src/play.cpp", "    rightShift = 1050;",
      "    rightShift = 1051;"),
    C("leftBase's initializer -595", "src/play.hpp", "leftBase{-600}", "leftBase{-595}",
      "equivalent: the constructor sets it before anything reads it"),
    C("scrollSpeed 6", "src/play.cpp", "    scrollSpeed = 5;", "    scrollSpeed = 6;"),
    C("start height of row 0 -405", "src/play.cpp", "{-400, -1100, -1800}", "{-405, -1100, -1800}"),
    C("start height of row 2 -1795", "src/play.cpp", "{-400, -1100, -1800}", "{-400, -1100, -1795}"),
    C("recycle height -1095", "src/play.cpp", "recycleHeight = -1100.0f", "recycleHeight = -1095.0f"),
    C("counted at 800 itself", "src/play.cpp", "getPosition().y > countLine", "getPosition().y >= countLine"),
    C("count line 805", "src/play.cpp", "countLine = 800.0f", "countLine = 805.0f"),
    C("recycled at 1080 itself", "src/play.cpp", "getPosition().y > recycleLine",
      "getPosition().y >= recycleLine"),
    C("recycle line 1084", "src/play.cpp", "recycleLine = 1080.0f", "recycleLine = 1084.0f",
      "equivalent: rows sit on multiples of 5 (from -400, -1100, -1800 in steps of 5), so no "
      "row is ever at 1081 to 1084"),
    C("recycled row not cleared", "src/play.cpp",
      "recycleRow(row);\n            rowCounted[row] = false;", "recycleRow(row);"),
    C("third look from 36", "src/play.cpp", "score >= 37 && score <= 40", "score >= 36 && score <= 40"),
    C("third look to 41", "src/play.cpp", "score >= 37 && score <= 40", "score >= 37 && score <= 41"),
    C("first look from 8", "src/play.cpp", "score >= 7 && score <= 10", "score >= 8 && score <= 10"),
    C("first look to 9", "src/play.cpp", "score >= 7 && score <= 10", "score >= 7 && score < 10"),
    C("second look from 16", "src/play.cpp", "score >= 17 && score <= 20", "score >= 16 && score <= 20"),
    C("second look to 21", "src/play.cpp", "score >= 17 && score <= 20", "score >= 17 && score <= 21"),
    C("fourth look from 96", "src/play.cpp", "score >= 97 && score <= 100", "score >= 96 && score <= 100"),
    C("fourth look to 101", "src/play.cpp", "score >= 97 && score <= 100", "score >= 97 && score <= 101"),
    C("fourth band gives look 3", "src/play.cpp", "score <= 100) return 4;", "score <= 100) return 3;"),
    C("look rows 31 px apart", "src/play.cpp", "sf::IntRect(0, 32 * k, 500, 32)",
      "sf::IntRect(0, 31 * k, 500, 32)"),
    C("look 501 px wide", "src/play.cpp", "sf::IntRect(0, 32 * k, 500, 32)",
      "sf::IntRect(0, 32 * k, 501, 32)"),
    C("only the right bar takes the look", "src/play.cpp",
      "        leftBars[row].setTextureRect(barLooks[look]);\n", ""),
    C("bars at scale 2 x 2.1", "src/play.cpp", "leftBars[row].setScale(2.0f, 2.0f);",
      "leftBars[row].setScale(2.0f, 2.1f);"),
    C("ground at x 286", "src/play.cpp", "groundX = 285.0f", "groundX = 286.0f"),
    C("ground rests at 861", "src/play.cpp", "groundRestY = 860.0f", "groundRestY = 861.0f"),
    C("ground stops at 1523", "src/play.cpp", "groundGoneY = 1520.0f", "groundGoneY = 1523.0f"),
    C("ground still moves at 1520", "src/play.cpp", "ground.getPosition().y < groundGoneY",
      "ground.getPosition().y <= groundGoneY"),
    C("ground slides 4 px", "src/play.cpp", "static_cast<float>(scrollSpeed - 2)",
      "static_cast<float>(scrollSpeed - 1)"),
    C("left bar never hits", "src/play.cpp",
      "        if (craftBounds.intersects(leftBarBounds[row])) return true;\n", ""),
    C("right bar never hits", "src/play.cpp",
      "        if (craftBounds.intersects(rightBarBounds[row])) return true;\n", ""),
    C("hammers on easy", "src/play.cpp", "        if (difficulty > 0) {", "        if (difficulty >= 0) {"),
    C("no hammers on medium", "src/play.cpp", "        if (difficulty > 0) {", "        if (difficulty > 1) {"),
    C("left hammer never hits", "src/play.cpp",
      "            if (craftBounds.intersects(leftHammerBounds[row])) return true;\n", ""),
    C("right hammer never hits", "src/play.cpp",
      "            if (craftBounds.intersects(rightHammerBounds[row])) return true;\n", ""),
    C("hammers drawn on easy", "src/play.cpp", "    if (difficulty > 0)\n        for",
      "    if (difficulty >= 0)\n        for"),
    C("left hammer 949 along", "src/play.cpp", "getPosition().x + 950.0f", "getPosition().x + 949.0f"),
    C("left hammer 67 down", "src/play.cpp", "leftBars[row].getPosition().y + 66.0f",
      "leftBars[row].getPosition().y + 67.0f"),
    C("right hammer 47 along", "src/play.cpp", "getPosition().x + 48.0f", "getPosition().x + 47.0f"),
    C("right hammer 67 down", "src/play.cpp", "rightBars[row].getPosition().y + 66.0f",
      "rightBars[row].getPosition().y + 67.0f"),
    C("hammer places rounded to the nearest", "src/play.cpp", "getPosition().x + 950.0f",
      "getPosition().x + 950.5f",
      "equivalent in the game: bars only ever stand on whole pixels (whole rolls, whole-pixel "
      "moves), where truncating and rounding agree"),
    C("hammer pivot 5 above", "src/play.cpp", "hammer.setOrigin(14.0f, -6.0f);",
      "hammer.setOrigin(14.0f, -5.0f);"),
    C("hammer pivot 15 in", "src/play.cpp", "hammer.setOrigin(14.0f, -6.0f);",
      "hammer.setOrigin(15.0f, -6.0f);"),
    C("hammers at scale 3 x 2", "src/play.cpp", "hammer.setScale(3.0f, 3.0f);",
      "hammer.setScale(3.0f, 2.0f);"),
    C("medium swing step 0.2", "src/play.cpp", "{0.0f, 0.25f, 0.3f}", "{0.0f, 0.2f, 0.3f}"),
    C("hard swing step 0.35", "src/play.cpp", "{0.0f, 0.25f, 0.3f}", "{0.0f, 0.25f, 0.35f}"),
    C("easy swing step 0.1", "src/play.cpp", "{0.0f, 0.25f, 0.3f}", "{0.1f, 0.25f, 0.3f}",
      "equivalent: easy never swings (no hammers on easy)"),
    C("top turn at 40 itself", "src/play.cpp", "if (swingAngle > 40.0f) swingRising = false;",
      "if (swingAngle >= 40.0f) swingRising = false;"),
    C("top turn at 39", "src/play.cpp", "if (swingAngle > 40.0f) swingRising = false;",
      "if (swingAngle > 39.0f) swingRising = false;"),
    C("bottom turn past -40", "src/play.cpp", "if (swingAngle <= -40.0f) swingRising = true;",
      "if (swingAngle < -40.0f) swingRising = true;"),
    C("rising only below 40", "src/play.cpp", "if (swingAngle < 41.0f && swingRising)",
      "if (swingAngle < 40.0f && swingRising)"),
    C("falling only above -40", "src/play.cpp", "} else if (swingAngle > -41.0f && !swingRising)",
      "} else if (swingAngle > -40.0f && !swingRising)",
      "equivalent: the swing turns on reaching -40, so it never falls from -40 or below"),
    C("swing starts rising", "src/play.hpp", "bool swingRising{false};", "bool swingRising{true};"),
    C("hammer 0 not turned", "src/play.cpp", "for (int i = 0; i < 6; ++i) hammerSprites[i].setRotation",
      "for (int i = 1; i < 6; ++i) hammerSprites[i].setRotation"),
    C("fall speed up to 31", "src/play.cpp", "if (fallSpeed <= 29) fallSpeed += 1;",
      "if (fallSpeed <= 30) fallSpeed += 1;"),
    C("fall speed starts at 2", "src/play.cpp", "    fallSpeed = 1;", "    fallSpeed = 2;"),
    C("ground falls by 4 - fallSpeed", "src/play.cpp", "static_cast<float>(5 - fallSpeed)",
      "static_cast<float>(4 - fallSpeed)"),
    C("ground snaps at 860 itself", "src/play.cpp", "if (ground.getPosition().y < groundRestY)",
      "if (ground.getPosition().y <= groundRestY)",
      "equivalent: snapping a ground at 860 to 860 leaves it where it is"),
    C("left hammers stay in the fall", "src/play.cpp", "        hammers[row].move(0.0f, rise);\n", ""),
    C("right bars stay in the fall", "src/play.cpp", "        rightBars[row].move(0.0f, rise);\n", ""),
    C("fall over at or above 860", "src/play.cpp", "return ground.getPosition().y == groundRestY;",
      "return ground.getPosition().y <= groundRestY + 1;"),
    # ------------------------------------------------------------ the flight
    C("tilt right bound 23", "src/play.cpp", "if (tilt <= 24) tilt", "if (tilt <= 23) tilt"),
    C("tilt right bound 27", "src/play.cpp", "if (tilt <= 24) tilt", "if (tilt <= 27) tilt"),
    C("tilt right step 4", "src/play.cpp", "tilt = static_cast<std::int16_t>(tilt + 3)",
      "tilt = static_cast<std::int16_t>(tilt + 4)"),
    C("tilt left bound -23", "src/play.cpp", "if (tilt >= -24) tilt", "if (tilt >= -23) tilt"),
    C("tilt left bound past -24", "src/play.cpp", "if (tilt >= -24) tilt", "if (tilt > -24) tilt"),
    C("tilt left step 2", "src/play.cpp", "tilt = static_cast<std::int16_t>(tilt - 3)",
      "tilt = static_cast<std::int16_t>(tilt - 2)"),
    C("speed right up to the cap itself", "src/play.cpp", "if (driftSpeed < cap) driftSpeed += accel;",
      "if (driftSpeed <= cap) driftSpeed += accel;"),
    C("speed left down to the cap itself", "src/play.cpp",
      "if (driftSpeed > -cap) driftSpeed -= accel;", "if (driftSpeed >= -cap) driftSpeed -= accel;"),
    C("steering right keeps facingLeft", "src/play.cpp", "    facingLeft = false;\n}", "}"),
    C("easy cap 9", "src/shell.hpp", "driftSpeedCaps[3]{8, 8, 9}", "driftSpeedCaps[3]{9, 8, 9}"),
    C("medium cap 9", "src/shell.hpp", "driftSpeedCaps[3]{8, 8, 9}", "driftSpeedCaps[3]{8, 9, 9}"),
    C("hard cap 8", "src/shell.hpp", "driftSpeedCaps[3]{8, 8, 9}", "driftSpeedCaps[3]{8, 8, 8}"),
    C("easy accel 0.9", "src/shell.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{0.9f, 0.8f, 0.5f}"),
    C("medium accel 0.7", "src/shell.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{1.0f, 0.7f, 0.5f}"),
    C("hard accel 0.6", "src/shell.hpp", "driftAccels[3]{1.0f, 0.8f, 0.5f}",
      "driftAccels[3]{1.0f, 0.8f, 0.6f}"),
    C("tumble stops at 180", "src/play.cpp", "return tilt <= 179 ?", "return tilt <= 180 ?"),
    C("tumble stops before 179", "src/play.cpp", "return tilt <= 179 ?", "return tilt < 179 ?"),
    C("tumble step 6", "src/play.cpp", "static_cast<std::int16_t>(tilt + 7)",
      "static_cast<std::int16_t>(tilt + 6)"),
    C("left wall 301", "src/play.hpp", "leftWallX = 300.0f", "leftWallX = 301.0f"),
    C("right wall 1636", "src/play.hpp", "rightWallX = 1635.0f", "rightWallX = 1636.0f"),
    C("left wall itself outside", "src/play.hpp", "x >= leftWallX", "x > leftWallX"),
    C("right wall itself outside", "src/play.hpp", "x <= rightWallX", "x < rightWallX"),
    C("run starts at y 801", "src/play.cpp", "game.craft.setPosition(950.0f, 800.0f);",
      "game.craft.setPosition(950.0f, 801.0f);"),
    C("run starts at x 951", "src/play.cpp", "game.craft.setPosition(950.0f, 800.0f);",
      "game.craft.setPosition(951.0f, 800.0f);"),
    C("start press latches", "src/play.cpp", "    game.waitingToStart = false;\n}\n\nvoid flyRunFrame",
      "    game.pressLatch = true;\n    game.waitingToStart = false;\n}\n\nvoid flyRunFrame"),
    C("a held press flips again", "src/play.cpp", "if (input.pressDown() && !game.pressLatch) {",
      "if (input.pressDown()) {"),
    C("the latch never clears in a run", "src/play.cpp",
      "        if (!input.pressDown()) game.pressLatch = false;\n", ""),
    C("flip to the right does not latch", "src/play.cpp",
      "            loadCraftPicture(game, \"data/Razaze.png\");\n            game.pressLatch = true;\n",
      "            loadCraftPicture(game, \"data/Razaze.png\");\n"),
    C("the latch never clears on the menu", "src/shell.cpp",
      "    } else if (!input.pressDown()) {\n        game.pressLatch = false;", "    } else if (false) {\n        game.pressLatch = false;"),
    C("a run starts from the settings screen", "src/shell.cpp",
      "if (game.inMainMenu && input.pressDown() && !game.pressLatch)",
      "if (input.pressDown() && !game.pressLatch)"),
    C("animation tick 0.12 s", "src/play.cpp", "game.animElapsed > sf::seconds(0.1f)",
      "game.animElapsed > sf::seconds(0.12f)"),
    C("animation tick at 0.1 s itself", "src/play.cpp", "game.animElapsed > sf::seconds(0.1f)",
      "game.animElapsed >= sf::seconds(0.1f)",
      "equivalent: time moves in frames of 16667 us (the replay) or of whatever the machine "
      "gives (the game); an elapsed time of exactly 100000 us is never sampled on the frame grid"),
    C("craft sinks until 895", "src/play.cpp", "getPosition().y < 885.0f", "getPosition().y < 895.0f"),
    C("craft sinks until 881", "src/play.cpp", "getPosition().y < 885.0f", "getPosition().y < 881.0f",
      "equivalent: the sinking craft is at 800 + 10k, and 880 < 881 as 880 < 885; 890 is "
      "below neither"),
    C("craft sinks 9 px a step", "src/play.cpp", "game.craft.move(0.0f, 10.0f);",
      "game.craft.move(0.0f, 9.0f);"),
    C("craft back at y 566 after a death", "src/shell.cpp", "game.craft.setPosition(950.0f, 565.0f);\n    game.craft.setRotation",
      "game.craft.setPosition(950.0f, 566.0f);\n    game.craft.setRotation"),
    C("tilt kept after a death", "src/shell.cpp", "    game.tilt = 0;\n    game.driftSpeed = 2.0f;",
      "    game.driftSpeed = 2.0f;"),
    C("speed 2.5 after a death", "src/shell.cpp", "    game.tilt = 0;\n    game.driftSpeed = 2.0f;",
      "    game.tilt = 0;\n    game.driftSpeed = 2.5f;"),
    C("craft pivot 6 above", "src/shell.cpp", "game.craft.setOrigin(11.0f, -5.0f);",
      "game.craft.setOrigin(11.0f, -6.0f);"),
    C("craft at scale 3 x 2", "src/shell.cpp", "game.craft.setScale(3.0f, 3.0f);",
      "game.craft.setScale(3.0f, 2.0f);"),
    C("craft frame 1 a pixel on", "src/shell.cpp", "sf::IntRect(22, 0, 22, 22)", "sf::IntRect(23, 0, 22, 22)"),
    C("walls tested before the move", "src/shell.cpp",
      "const bool alive = insideShaft(game.craft.getPosition().x) && !hit;",
      "const bool alive = insideShaft(game.craftBounds.left + 33.0f) && !hit;"),
    # ------------------------------------------------------------ the screens' keys
    C("Return after 0.05 s", "src/screens.cpp", "enterSpacing = sf::seconds(0.1f)",
      "enterSpacing = sf::seconds(0.05f)"),
    C("Return after 0.15 s", "src/screens.cpp", "enterSpacing = sf::seconds(0.1f)",
      "enterSpacing = sf::seconds(0.15f)"),
    C("settings keys after 0.1 s", "src/screens.cpp", "settingsKeySpacing = sf::seconds(0.2f)",
      "settingsKeySpacing = sf::seconds(0.1f)"),
    C("settings keys after 0.25 s", "src/screens.cpp", "settingsKeySpacing = sf::seconds(0.2f)",
      "settingsKeySpacing = sf::seconds(0.25f)"),
    C("BackSpace alone after 0.1 s", "src/screens.cpp",
      "if (input.backSpace && game.menuKeyElapsed > settingsKeySpacing)",
      "if (input.backSpace && game.menuKeyElapsed > enterSpacing)"),
    C("Return at 0.1 s itself", "src/screens.cpp", "game.menuKeyElapsed > enterSpacing",
      "game.menuKeyElapsed >= enterSpacing",
      "equivalent: menu times are sampled on the frame grid (16667 us a frame in the replay), "
      "never at exactly 100000 us"),
    C("arrows at 0.2 s itself", "src/screens.cpp", "    if (game.menuKeyElapsed > settingsKeySpacing) {",
      "    if (game.menuKeyElapsed >= settingsKeySpacing) {",
      "equivalent: as for Return, never exactly 200000 us on the frame grid"),
    C("Return does not restart the clock", "src/screens.cpp",
      "        game.menuKeyClock.restart();\n        game.hintString = settingsHint;",
      "        game.hintString = settingsHint;"),
    C("BackSpace does not restart the clock", "src/screens.cpp",
      "        game.menuKeyClock.restart();\n        game.hintString = mainMenuHint;",
      "        game.hintString = mainMenuHint;"),
    C("an arrow does not restart the clock", "src/screens.cpp",
      "            game.menuKeyClock.restart();\n            game.selectedRow", "            game.selectedRow"),
    C("harder than hard", "src/screens.cpp", "rows.difficultyChoice < 2 && input.right",
      "rows.difficultyChoice <= 2 && input.right"),
    C("easier than easy", "src/screens.cpp", "rows.difficultyChoice > 0 && input.left",
      "rows.difficultyChoice >= 0 && input.left"),
    C("effects above 100 %", "src/screens.cpp", "rows.sfxLevel < 4 && input.right",
      "rows.sfxLevel <= 4 && input.right"),
    C("effects below 0 %", "src/screens.cpp", "rows.sfxLevel > 0 && input.left",
      "rows.sfxLevel >= 0 && input.left"),
    C("music above 100 %", "src/screens.cpp", "rows.musicLevel < 4 && input.right",
      "rows.musicLevel <= 4 && input.right"),
    C("music below 0 %", "src/screens.cpp", "rows.musicLevel > 0 && input.left",
      "rows.musicLevel >= 0 && input.left"),
    C("Down on row 0 to row 2", "src/screens.cpp", "if (input.down) rows.selectedRow = 1, changed = true;",
      "if (input.down) rows.selectedRow = 2, changed = true;"),
    C("Up on row 1 to row 1", "src/screens.cpp", "if (upTaken) rows.selectedRow = 0, changed = true;",
      "if (upTaken) rows.selectedRow = 1, changed = true;"),
    C("Up and Down on row 1 to row 2", "src/screens.cpp", "rows.selectedRow = upTaken ? 1 : 2",
      "rows.selectedRow = upTaken ? 2 : 2"),
    C("Up on row 2 to row 0", "src/screens.cpp", "if (input.up) rows.selectedRow = 1, changed = true;",
      "if (input.up) rows.selectedRow = 0, changed = true;"),
    C("Down on row 0 is no change", "src/screens.cpp", "if (input.down) rows.selectedRow = 1, changed = true;",
      "if (input.down) rows.selectedRow = 1;"),
    C("Left on row 2 is no change", "src/screens.cpp",
      "if (rows.musicLevel > 0 && input.left) --rows.musicLevel, changed = true;",
      "if (rows.musicLevel > 0 && input.left) --rows.musicLevel;"),
    C("Left before Right on row 0", "src/screens.cpp",
      "        if (rows.difficultyChoice < 2 && input.right) ++rows.difficultyChoice, changed = true;\n"
      "        if (rows.difficultyChoice > 0 && input.left) --rows.difficultyChoice, changed = true;\n",
      "        if (rows.difficultyChoice > 0 && input.left) --rows.difficultyChoice, changed = true;\n"
      "        if (rows.difficultyChoice < 2 && input.right) ++rows.difficultyChoice, changed = true;\n"),
    C("the new difficulty not put in effect", "src/screens.cpp",
      "    game.difficulty = game.difficultyChoice;\n", ""),
    C("the selected row not Blue", "src/screens.cpp", "? sf::Color::Blue : sf::Color::Black",
      "? sf::Color::Cyan : sf::Color::Black"),
    # ------------------------------------------------------------ the score file
    C("an equal score is a new best", "src/scores.cpp", "if (game.score > game.bestScores[d])",
      "if (game.score >= game.bestScores[d])"),
    C("a new best is not stored", "src/scores.cpp", "        game.bestScores[d] = game.score;\n", ""),
    C("a new best does not ask for a rewrite", "src/scores.cpp",
      "        game.bestScoresChanged = true;\n        game.newHighScore = true;",
      "        game.newHighScore = true;"),
    C("no best is ever new", "src/scores.cpp", "        game.newHighScore = true;\n    } else {",
      "        game.newHighScore = false;\n    } else {"),
    C("the rewrite flag stays set on the menu", "src/shell.cpp", "    game.bestScoresChanged = false;\n    drawItem",
      "    drawItem"),
    C("no rewrite after a new best", "src/shell.cpp", "if (game.bestScoresChanged) writeScoreFile(game);",
      "if (false) writeScoreFile(game);"),
    C("a fresh file of two lines", "src/scores.cpp", 'fresh[] = "0\\n0\\n0\\n";', 'fresh[] = "0\\n0\\n";'),
    C("an empty line reads 0", "src/scores.cpp", "std::int32_t value = previous;", "std::int32_t value = 0;"),
    C("the menu reads only two lines", "src/scores.cpp", "for (int d = 0; d < 3; ++d)\n        game.bestScores[d] = parseBestScore",
      "for (int d = 0; d < 2; ++d)\n        game.bestScores[d] = parseBestScore"),
    C("no read before the first frame", "src/shell.cpp", "    readScoreFile(game);\n    game.bestScoresChanged = false;\n}",
      "    game.bestScoresChanged = false;\n}"),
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
            problem = locate(ROOT, c)[2] if args.check else None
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
