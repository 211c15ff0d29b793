"""The home screen in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): home_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault the dashboard is drawn: its cards lie
above the backdrop in the paper colour, the anniversaries card 360 wide and
the person tiles 264 wide. On an empty vault the first-steps page shows its
300-wide cards. The screenshots stay in the output folder.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, failures, finish, read_ppm, scratch_home  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
LIGHT_BACKGROUND = (0xF6, 0xF1, 0xE7)
PAPER = (0xFF, 0xFD, 0xF9)

# Right of the rail and the inspector's card as the first start lays them out.
BODY_X = 400


def paper_runs(png):
    """Per scan line, the horizontal runs of paper-coloured pixels as
    (x, length) pairs, and the position (x, y) of the first such pixel."""
    width, height, pixels = read_ppm(png)
    paper = re.compile(b"(?:" + re.escape(bytes(PAPER)) + b")+")
    runs, first = {}, None
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        found = []
        for m in paper.finditer(line):
            start, end = m.start(), m.end()
            start += (3 - start % 3) % 3  # whole pixels only
            if end - start >= 3:
                found.append((start // 3, (end - start) // 3))
        if found and first is None:
            first = (found[0][0], y)
        runs[y] = found
    return runs, first


def lengths_between(runs, low, high, min_x=BODY_X):
    """The scan lines holding a run of that length right of `min_x`: the
    screen's body, beside the side panels (which may still be easing open)."""
    return [y for y, found in runs.items() if any(low <= n <= high and x >= min_x for x, n in found)]


scratch, home, env = scratch_home("corvane-home-window-", OUT)
config = os.path.join(home, ".config", "corvane-family", "config.toml")


def open_on(vault, shot_name, ready):
    """Starts the program on `vault` (the only known vault), keeps a
    screenshot once `ready` holds for its paper runs (or after a hundred
    tries), closes the window."""
    os.makedirs(os.path.dirname(config), exist_ok=True)
    with open(config, "w", encoding="utf-8") as f:
        f.write(f'update_check = false\ntheme = "light"\n\n[[vaults]]\nid = "v"\nname = "V"\npath = "{vault}"\n'
                f'managed = false\n')
    proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    shot = os.path.join(OUT, shot_name)
    try:
        ids = window_driver.find_window(TITLE, env)
        if not check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
            proc.kill()
            proc.communicate()
            return None
        # The loading screen comes first, and a loaded machine may show a
        # frame or two of the page still settling: wait for the page asked for.
        for _ in range(100):
            window_driver.screenshot(ids[0], shot, lambda c: c is not None, env, tries=1)
            if os.path.exists(shot) and ready(paper_runs(shot)[0]):
                break
        window_driver.close_until_gone(ids[0], proc, seconds=120)
        proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise
    check(proc.returncode == 0, f"{shot_name}: the window closes with status 0 (got {proc.returncode})")
    return shot


def git_copy(source, target):
    shutil.copytree(source, target)
    for args in (["init", "-q"], ["config", "user.name", "Test"], ["config", "user.email", "test@example.invalid"],
                 ["add", "-A"], ["commit", "-q", "-m", "start"]):
        subprocess.run(["git", *args], env=env, cwd=target, capture_output=True, check=True)


# 1. The example family: the dashboard.
family = os.path.join(scratch, "family")
git_copy(os.path.join(SOURCE, "examples", "vault"), family)
shot = open_on(family, "home-dashboard.png",
               lambda runs: len(lengths_between(runs, 352, 360)) > 15 and len(lengths_between(runs, 256, 264)) > 15)
if shot:
    runs, first = paper_runs(shot)
    check(first is not None, f"a card's paper {PAPER} is drawn (first at {first})")
    if first:
        x, y = first
        check(window_driver.pixel_of(shot, x, y) == PAPER, f"the pixel at {first} is the paper colour")
    check(len(lengths_between(runs, 352, 360)) > 15, "the anniversaries card, 360 wide, lies on the backdrop")
    check(len(lengths_between(runs, 256, 264)) > 15, "the last-viewed box, 264 wide")
    check(len(lengths_between(runs, 292, 300)) == 0, "no first-steps card")
    check(window_driver.pixel_of(shot, 4, 400) != PAPER, "the backdrop around the cards is not paper")

# 2. A vault without persons: the first-steps page, three cards in a row.
empty = os.path.join(scratch, "empty")
os.makedirs(os.path.join(empty, "Persons"))
with open(os.path.join(empty, "Persons", ".keep"), "w", encoding="utf-8") as f:
    f.write("")
subprocess.run(["git", "init", "-q"], env=env, cwd=empty, capture_output=True, check=True)
shot = open_on(empty, "home-first-steps.png", lambda runs: len(lengths_between(runs, 292, 300)) > 100)
if shot:
    runs, first = paper_runs(shot)
    # Side by side from a width of 1020, else one below the other.
    check(len(lengths_between(runs, 292, 300)) > 100, "the first-steps cards, 300 wide")
    check(len(lengths_between(runs, 352, 360)) == 0, "no anniversaries card")

finish(scratch, OUT)
