"""The map in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): map_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault the map shortcut (Ctrl+3) draws the
world: sea and land, and the family's pins; a drag across the canvas moves
the pins with the pointer. The screenshots stay in the output folder.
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
SEA = (212, 224, 232)
LAND = (244, 237, 223)
DRAG = (-60, 0)


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def census(png):
    """Sea and land pixel counts, and the pin pixels (strongly coloured or
    dark: borders and coasts are mid grey) inside the canvas, clear of the
    switcher, the map's header and playback bar, the legend at the bottom
    left and the two rails."""
    width, height, pixels = read_ppm(png)
    sea = land = 0
    pins = set()
    for y in range(0, height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        colours = [(row[3 * x], row[3 * x + 1], row[3 * x + 2]) for x in range(width)]
        sea += sum(1 for c in colours if near(c, SEA))
        land += sum(1 for c in colours if near(c, LAND))
        if y < 175 or y > height - 24:
            continue
        for x in range(220 if y > height - 180 else 60, width - 60):
            c = colours[x]
            if (max(c) - min(c) > 80 or max(c) < 100) and not near(c, SEA, 12):
                pins.add((x, y))
    return sea, land, pins


def shot(window, name):
    return window_driver.grab(window, os.path.join(OUT, name), env)


scratch, home, env, family, config = window_driver.example_vault_home("corvane-map-window-", SOURCE, OUT)

proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        window = ids[0]
        time.sleep(2)
        window_driver.press_keys(window, "ctrl+3", env)
        sea = land = 0
        pins = set()
        for _ in range(40):
            time.sleep(0.5)
            path = shot(window, "map-window.png")
            sea, land, pins = census(path)
            if sea > 20000 and land > 20000 and len(pins) > 20:
                break
        check(sea > 20000 and land > 20000, f"Ctrl+3 draws sea and land ({sea} and {land} px)")
        # Showing the map also looks its places up; the pins may move once
        # when that lands, so the drag starts from a settled picture.
        same = 0
        for _ in range(40):
            time.sleep(1.0)
            _, _, again = census(shot(window, "map-window.png"))
            same = same + 1 if again == pins else 0
            pins = again
            if same >= 3:
                break
        if check(len(pins) > 20, f"and the family's pins ({len(pins)} px)"):
            xs = sorted(p[0] for p in pins)
            ys = sorted(p[1] for p in pins)
            start = (xs[len(xs) // 2], ys[len(ys) // 2] + 60)
            window_driver.drag(window, start, DRAG, env=env)
            moved = 0
            for _ in range(20):
                time.sleep(0.3)
                after = shot(window, "map-window-dragged.png")
                _, _, later = census(after)
                moved = sum(1 for (x, y) in pins if (x + DRAG[0], y + DRAG[1]) in later)
                if moved * 2 >= len(pins):
                    break
            check(moved * 2 >= len(pins), f"a drag of {DRAG} moves the pins with it ({moved} of {len(pins)} px)")
        window_driver.close_until_gone(window, proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise

finish(scratch, OUT)
