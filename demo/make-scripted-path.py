#!/usr/bin/env python3
"""Records demo/scripted-path.input: plays the demo headless step by step
and puts each planned tap a little after the screen that waits for it came
up (read from the game's log), so the path stays right when the story, the
timings or the layout change. Usage:

    python3 demo/make-scripted-path.py build/release/apps/brackenly/brackenly

The path: create the second character, choose in every event (the plan
below; one choice by keyboard), switch to Chinese at the third event, tap
through the family view,
tap, pan and pinch the investment map, then let the life run to its end.
"""
import os
import re
import subprocess
import sys
import tempfile

DT = "0.0333333"
FRAMES = 2400
LUA_OFFSET = 3        # runner frame = Lua frame beat + this
REACTION = 12         # frames between a screen coming up and the tap
CHOICES = [2, 1, 2, 2, 1, 2, 1, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 1, 2, 2]
LANGUAGE_AT_EVENT = 3
KEYBOARD_AT_EVENT = 5  # this choice is made with the keyboard: s, s, space
OPTION = {"x": 540, "firstY": 900, "stepY": 180}
LANGUAGE = (960, 1840)
# The investment map, relative to the frame its screen came up.
INVEST = [
    "# a tap on area 2 (4 units below the view's centre)",
    (20, "touch down 0 540 576"), (22, "touch up 0"),
    "# two pans: the finger goes left 100 px a frame, the view goes right",
    *[(30 + i, "touch down 0 1040 960" if i == 0 else f"touch move 0 {1040 - 100 * i} 960") for i in range(11)],
    (41, "touch up 0"),
    *[(45 + i, "touch down 0 1040 960" if i == 0 else f"touch move 0 {1040 - 100 * i} 960") for i in range(11)],
    (56, "touch up 0"),
    "# pinch apart: 200 px, then 400 and 600 px",
    (70, "touch down 0 440 960"), (70, "touch down 1 640 960"),
    (71, "touch move 0 340 960"), (71, "touch move 1 740 960"),
    (72, "touch move 0 240 960"), (72, "touch move 1 840 960"),
    (74, "touch up 1"), (75, "touch up 0"),
]

OFFERED = re.compile(r"\[LifeForm\] frame (\d+): (\d+) options offered under '(.*)'")
SCREEN = re.compile(r"\[LuaLaunch\] screen (\w+) \(frame (\d+)\)")


def play(exe, lines):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "path.input")
        with open(path, "w") as f:
            f.write("\n".join(l for l in lines if not l.startswith("#")) + "\n")
        out = subprocess.run([exe, "run", "--dt", DT, "--frames", str(FRAMES), "--persistent",
                              os.path.join(folder, "data"), "--input", path], capture_output=True, text=True)
        return out.stdout.splitlines()


def tap(frame, x, y, why):
    return [f"# {why}", f"{frame} touch down 0 {x} {y}", f"{frame + 2} touch up 0"]


def main(exe):
    lines, last, events, language_done = [], 0, 0, False
    while True:
        log = play(exe, lines)
        step = None
        for line in log:
            offered, screen = OFFERED.search(line), SCREEN.search(line)
            if screen and screen.group(1) in ("Family", "Invest") and int(screen.group(2)) > last:
                step = ("screen", screen.group(1), int(screen.group(2)))
                break
            if offered and int(offered.group(1)) > last:
                step = ("offer", offered.group(3), int(offered.group(1)))
                break
        if not step:
            break
        kind, what, frame = step
        last = frame
        at = frame + LUA_OFFSET + REACTION
        if kind == "screen" and what == "Family":
            lines += tap(at + 30, 540, 960, "the family view: a tap closes it")
        elif kind == "screen":
            lines.append("# the investment map")
            for item in INVEST:
                lines.append(item if isinstance(item, str) else f"{frame + LUA_OFFSET + item[0]} {item[1]}")
        elif what.startswith("Choose") or what.startswith("选择"):
            lines += tap(at, OPTION["x"], OPTION["firstY"] - OPTION["stepY"], "create the second character")
        else:
            events += 1
            if events == LANGUAGE_AT_EVENT and not language_done:
                language_done = True
                events -= 1
                lines += tap(at, *LANGUAGE, f"'{what}': switch the language")
                continue
            choice = CHOICES[(events - 1) % len(CHOICES)]
            if events == KEYBOARD_AT_EVENT:
                lines.append(f"# '{what}': option {choice} by keyboard (s moves the focus down, space picks)")
                for step in range(choice):
                    lines += [f"{at + 4 * step} key down s", f"{at + 4 * step + 2} key up s"]
                lines += [f"{at + 4 * choice} key down space", f"{at + 4 * choice + 2} key up space"]
                continue
            y = OPTION["firstY"] - (choice - 1) * OPTION["stepY"]
            lines += tap(at, OPTION["x"], y, f"'{what}': option {choice}")
    header = [
        "# The demo's scripted path (made by demo/make-scripted-path.py), played at",
        f"# --dt {DT}: create a character, choose in every event, switch to Chinese,",
        "# tap through the family view, tap, pan and pinch the investment map, and let",
        "# the life run to its end. Positions are screen pixels from the bottom left.",
    ]
    sys.stdout.write("\n".join(header + lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/release/apps/brackenly/brackenly")
