"""The program's real window on a 1024 x 768 screen scaled by the system.

Run on an X display of that size (tools/own_display.py --screen=1024x768x24
gives one): scaled_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, with QT_SCALE_FACTOR at 1, 1.25 and 1.5,
the window opens within the screen, as large as it allows, and lays out at
that size; where the system's scale leaves it less room than the smallest
layout, it gives up as much of the scale as it must, so that it never
scrolls sideways. The screenshots stay in the output folder (scaled-1.png,
scaled-1.25.png, scaled-1.5.png) for a person to see the rail, the tab row
and the side panels whole.
"""
import os
import shutil
import subprocess
import sys
import time

from Xlib import display as xdisplay

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"


def screen_size(env):
    d = xdisplay.Display(env.get("DISPLAY"))
    try:
        s = d.screen()
        return s.width_in_pixels, s.height_in_pixels
    finally:
        d.close()


def window_size(wid, env):
    d = xdisplay.Display(env.get("DISPLAY"))
    try:
        g = d.create_resource_object("window", wid).get_geometry()
        return g.width, g.height
    finally:
        d.close()


def bottom_strip(png):
    """The pixels of the rows 3 to 6 from the window's foot, between the
    left edge and the status line's close button (of a PNG or a Picture)."""
    shot = window_driver.picture(png) if isinstance(png, str) else png
    width, height, rgb = shot.width, shot.height, shot.rgb
    out = []
    for y in range(height - 6, height - 2):
        for x in range(8, width - 40):
            i = (y * width + x) * 3
            out.append(tuple(rgb[i:i + 3]))
    return out


def alike_count(foot, colour):
    return sum(1 for p in foot if max(abs(p[k] - colour[k]) for k in range(3)) <= 24)


def dominant(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


# The foot of the window as at scale 1, where the layout has its room: a
# window laid out wider than it is shows a scroll bar there instead.
unscaled_foot = None
scratches = []
for scale in ("1", "1.25", "1.5"):
    scratch, home, env, vault, config = example_vault_home(f"corvane-scaled-window-{scale}-", SOURCE, OUT)
    scratches.append(scratch)
    env["QT_SCALE_FACTOR"] = scale
    screen = screen_size(env)
    proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ids = window_driver.find_window(TITLE, env)
        if check(len(ids) > 0, f"scale {scale}: a window titled {TITLE!r} appears"):
            wid = ids[0]
            time.sleep(4)  # the vault loads; the home screen settles
            width, height = window_size(wid, env)
            # Give or take the one pixel a fractional scale rounds to.
            check(width <= screen[0] + 1 and height <= screen[1] + 1,
                  f"scale {scale}: the window ({width} x {height}) lies within the screen ({screen[0]} x {screen[1]})")
            # As large as the screen allows: within a few pixels of it, or
            # the 1024 x 768 logical pixels asked for.
            wanted = (min(screen[0], round(1024 * float(scale))), min(screen[1], round(768 * float(scale))))
            check(width >= wanted[0] - 4 and height >= wanted[1] - 4,
                  f"scale {scale}: the window ({width} x {height}) fills the room it was given ({wanted[0]} x {wanted[1]})")
            shot = os.path.join(OUT, f"scaled-{scale}.png")
            # The window measures its room and gives up scale a moment after
            # it opens (seconds in a sanitizer's build): the picture judged
            # is the one it comes to rest on, laid out whole, or the last
            # one when that does not come.
            if scale == "1" or unscaled_foot is None:
                window_driver.wait_for(wid, shot, f"the vault's switcher at scale {scale}",
                                       window_driver.drawn(window_driver.SWITCHER), env)
            else:
                window_driver.wait_for(wid, shot, f"the window at scale {scale} laid out whole",
                                       lambda p: alike_count(bottom_strip(p), unscaled_foot) >= 0.9 * len(
                                           bottom_strip(p)), env)
            # Laid out whole, as at scale 1: no scroll bar across the foot of
            # the window (the rail and the tab row would lie beyond it).
            foot = bottom_strip(shot)
            if scale == "1":
                unscaled_foot = dominant(foot)
            elif unscaled_foot is not None:
                alike = alike_count(foot, unscaled_foot)
                check(alike >= 0.9 * len(foot),
                      f"scale {scale}: the window's foot is as at scale 1, no sideways scroll bar "
                      f"({alike} of {len(foot)} pixels alike)")
            window_driver.close_until_gone(wid, proc, seconds=120)
        proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise
    check(proc.returncode == 0, f"scale {scale}: the window closes with status 0 (got {proc.returncode})")
if not window_driver.failures:
    for earlier in scratches[:-1]:
        shutil.rmtree(earlier)
finish(scratches[-1], OUT)
