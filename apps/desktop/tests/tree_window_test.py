"""The family tree in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): tree_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, its status line closed, the tree shortcut (Ctrl+1) opens the
founder's tree fitted to the canvas (zoom 1 at most, 0.6 at least: the
focus card 196 px wide at most); at the card's centre column, 3 px above
its bottom edge, the pixel is the focus fill. A click on the card opens the inspector beside the canvas (the
canvas narrows, the card moves to its new centre); a wheel turn changes the
picture. The screenshots stay in the output folder.
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, failures, finish, read_ppm, scratch_home  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
FOCUS = (229, 114, 51)
# How long a view may take to come (seconds in a sanitizer's build).
WAIT = window_driver.WAIT_SECONDS

def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def focus_box(png):
    """The bounding box (left, top, right, bottom) of the pixels within 2
    per channel of the focus fill, or None."""
    width, height, pixels = read_ppm(png)
    r0, g0, b0 = FOCUS
    left = top = None
    right = bottom = -1
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        xs = [x for x in range(width)
              if abs(row[3 * x] - r0) <= 2 and abs(row[3 * x + 1] - g0) <= 2 and abs(row[3 * x + 2] - b0) <= 2]
        if not xs:
            continue
        left = xs[0] if left is None else min(left, xs[0])
        right = max(right, xs[-1])
        top = y if top is None else top
        bottom = y
    return None if left is None else (left, top, right, bottom)


scratch, home, env = scratch_home("corvane-tree-window-", OUT)
config = os.path.join(home, ".config", "corvane-family", "config.toml")

family = os.path.join(scratch, "family")
shutil.copytree(os.path.join(SOURCE, "examples", "vault"), family)
os.makedirs(os.path.dirname(config), exist_ok=True)
with open(config, "w", encoding="utf-8") as f:
    f.write(f'update_check = false\ntheme = "light"\n\n[[vaults]]\nid = "v"\nname = "V"\npath = "{family}"\n'
            f'managed = false\n')


def shot_until(window, name, ready, seconds=WAIT):
    path = os.path.join(OUT, name)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        window_driver.grab(window, path, env)
        if os.path.exists(path) and ready(path):
            break
        time.sleep(0.2)
    return path


def card_at_rest(window, name, ready):
    """The shot once the focus card is ready and stands where it stood in the
    shot before: the card glides to its new centre, and a shot taken on the
    way would place a click or a comparison mid-glide."""
    path = os.path.join(OUT, name)
    last = None
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        window_driver.grab(window, path, env)
        box = focus_box(path) if os.path.exists(path) else None
        if box is not None and ready(path) and box == last:
            break
        last = box
        time.sleep(0.2)
    return path


proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        window = ids[0]
        # The dashboard first, its status line closed (it would go by itself
        # later, and the tree, growing into its room, move); then the
        # shortcut, until the tree is drawn.
        window_driver.wait_for(window, os.path.join(OUT, "tree-window-start.png"), "the switcher",
                               window_driver.drawn(window_driver.SWITCHER), env)
        window_driver.close_status_line(window, os.path.join(OUT, "tree-window-start.png"), env)
        box = None
        for _ in range(20):
            window_driver.press_keys(window, "ctrl+1", env)
            path = shot_until(window, "tree-window-founder.png", lambda p: focus_box(p) is not None, seconds=3)
            box = focus_box(path)
            if box:
                break
        if check(box is not None, f"Ctrl+1 draws the founder's tree (focus card at {box})"):
            left, top, right, bottom = box
            centre = (left + right) // 2
            pixel = window_driver.pixel_of(path, centre, bottom - 3)
            check(near(pixel, FOCUS), f"3 px above the focus card's bottom edge: {pixel} is the focus fill")
            check(0.6 * 185 <= right - left + 1 <= 200,
                  f"the focus card is {right - left + 1} px wide (196 with portraits at zoom 1, fitted down to 0.6)")
            # The inspector, open beside the tree, closes (Ctrl+I): the canvas
            # widens and the card moves to its new centre.
            window_driver.press_keys(window, "ctrl+i", env)
            wide = focus_box(card_at_rest(window, "tree-window-no-inspector.png",
                                          lambda p: focus_box(p) is not None and focus_box(p)[0] != left))
            check(wide is not None and wide[0] < left, f"without the inspector the card is centred further left ({wide})")
            # A click on the card opens the inspector again: the canvas narrows.
            if wide:
                window_driver.click(window, ((wide[0] + wide[2]) // 2, (wide[1] + wide[3]) // 2), env)
            after = card_at_rest(window, "tree-window-inspector.png",
                                 lambda p: wide is not None and focus_box(p) is not None and focus_box(p)[0] > wide[0])
            moved = focus_box(after)
            check(moved is not None and wide is not None and moved[0] > wide[0],
                  f"a click on the card opens the inspector beside the tree (card now at {moved})")
            # A wheel turn over the canvas: the picture changes (a zoom).
            if moved:
                mid = ((moved[0] + moved[2]) // 2, (moved[1] + moved[3]) // 2)
                subprocess.run(["xdotool", "mousemove", "--window", str(window), str(mid[0]), str(mid[1]),
                                "click", "4"], env=env, capture_output=True, timeout=30)
                zoomed = card_at_rest(window, "tree-window-zoomed.png",
                                      lambda p: focus_box(p) is not None and focus_box(p) != moved)
                z = focus_box(zoomed)
                check(z is not None and (z[2] - z[0]) != (moved[2] - moved[0]),
                      f"a wheel turn zooms the tree (card {moved} -> {z})")
        window_driver.close_until_gone(window, proc, seconds=120)
    _, err = proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
window_driver.check_no_sanitizer_report(err)
finish(scratch, OUT)
