"""The network and the timeline in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): network_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, its status line closed, the network shortcut (Ctrl+2) opens the
whole family's network; once it rests, the pixel at a node's centre is the
person colour, and a click there turns it the highlight colour. The timeline
shortcut (Ctrl+4) draws the lanes: on the first lane's row the bar colour
shows. The screenshots stay in the output folder.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, read_ppm  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
PERSON = (44, 102, 184)
HIGHLIGHT = (232, 112, 40)
LANE = (188, 198, 216)
WAIT = window_driver.WAIT_SECONDS


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def centres(png, colour, limit=400):
    """Centres of horizontal runs (at least 7 px) of the colour: node discs."""
    width, height, pixels = read_ppm(png)
    found = []
    for y in range(90, height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        run = 0
        for x in range(width):
            if near((row[3 * x], row[3 * x + 1], row[3 * x + 2]), colour):
                run += 1
            else:
                if run >= 9:
                    found.append((x - run // 2 - 1, y))
                run = 0
        if len(found) > limit:
            break
    return found


def shot(window, name):
    return window_driver.grab(window, os.path.join(OUT, name), env)


scratch, home, env, family, config = window_driver.example_vault_home("corvane-network-window-", SOURCE, OUT)

proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        window = ids[0]
        window_driver.wait_for(window, os.path.join(OUT, "network-window-start.png"), "the switcher",
                               window_driver.drawn(window_driver.SWITCHER), env)
        window_driver.close_status_line(window, os.path.join(OUT, "network-window-start.png"), env)
        window_driver.press_keys(window, "ctrl+2", env)
        # The simulation rests within a few seconds (more in a sanitizer's
        # build): three shots alike, so that the node clicked stays put.
        seen = []
        nodes = []
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            time.sleep(0.5)
            path = shot(window, "network-window-rest.png")
            nodes = centres(path, PERSON)
            seen = (seen + [nodes])[-3:]
            if nodes and len(seen) == 3 and seen[0] == seen[1] == seen[2]:
                break
        if check(bool(nodes), f"Ctrl+2 draws the network at rest ({len(nodes)} node rows)"):
            x, y = nodes[len(nodes) // 2]
            pixel = window_driver.pixel_of(path, x, y)
            check(near(pixel, PERSON), f"the pixel at a node ({x}, {y}) is the person colour: {pixel}")
            window_driver.click(window, (x, y), env)
            lit = None
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                time.sleep(0.3)
                after = shot(window, "network-window-highlight.png")
                lit = window_driver.pixel_of(after, x, y)
                if near(lit, HIGHLIGHT):
                    break
            check(lit is not None and near(lit, HIGHLIGHT), f"a click turns it the highlight colour: {lit}")
        window_driver.press_keys(window, "ctrl+4", env)
        lane = None
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            time.sleep(0.3)
            path = shot(window, "timeline-window.png")
            width, height, pixels = read_ppm(path)
            # The first lane's row: the first row below the axis holding the bar colour.
            for yy in range(90, min(height, 260)):
                row = pixels[yy * width * 3:(yy + 1) * width * 3]
                xs = [xx for xx in range(width) if near((row[3 * xx], row[3 * xx + 1], row[3 * xx + 2]), LANE)]
                if len(xs) > 40:
                    lane = (xs[len(xs) // 2], yy)
                    break
            if lane:
                break
        if check(lane is not None, f"Ctrl+4 draws the timeline's first lane (at {lane})"):
            check(near(window_driver.pixel_of(path, *lane), LANE), "its pixel is the lane colour")
        window_driver.close_until_gone(window, proc, seconds=120)
    _, err = proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
window_driver.check_no_sanitizer_report(err)
finish(scratch, OUT)
