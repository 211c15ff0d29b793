"""The map's geometry job seen from the program's real window on a virtual
display: the placeholder while it runs, and a closed tab's run dropped.

Run on an X display (tools/own_display.py gives one):
  map_geometry_window_test.py <corvane-family> <source tree> <output folder> <corvane-vault-tool>
The vault is a generated one of 60,000 persons, so that the geometry takes
a while to build (on examples/vault it arrives before a frame can be
read), and the last person's portrait is a large scan, which their life
story's job decodes. The window's frames are read from the X server
directly. The inspector shows the last person at start; its "Life story"
button opens their life story, which shows "Computing…" while its job runs; the tab's × closes it then, and the window goes back to the home
screen and stays there, unchanged, well past the time the run needed: its
result is dropped. The map shortcut (Ctrl+3) then shows "Computing…" until
the geometry arrives, and then the map in its place, never the placeholder
again. The screenshots stay in the output folder (map-geometry-*.png).
"""
import collections
import os
import struct
import subprocess
import sys
import time
import zlib

from Xlib import X, display as xdisplay

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, read_ppm  # noqa: E402

PROGRAM, SOURCE, OUT, VAULT_TOOL = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
PERSONS = 60000
# Places in the window at its first size (1024 x 768): the inspector's
# "Life story" button, the life story tab's × in the switcher.
LIFE_STORY = (130, 175)
STORY_TAB_CLOSE = (234, 43)
CHIP = (60, 34, 250, 52)
STILL = (320, 80, 740, 540)
# The screen's body, right of the rail and below the switcher, and the box
# around the middle where the placeholder's one word stands.
BODY = (60, 80, 964, 740)
WORD = (380, 350, 650, 420)
# The map screen's own marks at their places (the window at its first size,
# no side panel open): the switcher's "Map" chip lit, and the playback
# card's "Play" button, which is drawn with the canvas, never with the
# placeholder; below the card, the canvas covered by the map's ground
# (paper-toned land, sea). The map opens fitted to the family, inland, so
# the sea alone cannot tell it.
MAP_CHIP = (318, 8, 378, 27)
CHIP_LIT = (214, 219, 207)
PLAY = (76, 124, 134, 146)
ACCENT = (47, 107, 79)
CANVAS = (60, 170, 964, 740)
SEA = (212, 224, 232)
LAND = (240, 233, 220)
# How long the closed tab's run is given to answer (it took 2-3 s on two
# loaded cores) before the window counts as having dropped it.
DROPPED_AFTER = 12.0


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def share(pixels, width, box, colour, tolerance, step=1):
    """The share of the pixels in `box` (read every `step`) near `colour`."""
    hits = total = 0
    for y in range(box[1], box[3], step):
        for x in range(box[0], box[2], step):
            i = (y * width + x) * 3
            hits += near((pixels[i], pixels[i + 1], pixels[i + 2]), colour, tolerance)
            total += 1
    return hits / total


def looks(png, step=2):
    """'map' when the map screen's chip is lit and its playback card and
    canvas are drawn, 'placeholder' when the body is one colour but for a
    little ink in the middle, else 'other'; `step` is the spacing of the
    pixels read (the counts are scaled to it)."""
    width, height, pixels = read_ppm(png) if isinstance(png, str) else png
    ink = stray = ground_pixels = total = 0
    x0, y0 = BODY[0], BODY[1]
    ground = tuple(pixels[(y0 * width + x0) * 3:(y0 * width + x0) * 3 + 3])
    for y in range(BODY[1], BODY[3], step):
        for x in range(BODY[0], BODY[2], step):
            i = (y * width + x) * 3
            c = (pixels[i], pixels[i + 1], pixels[i + 2])
            if CANVAS[0] <= x < CANVAS[2] and CANVAS[1] <= y < CANVAS[3]:
                total += 1
                ground_pixels += near(c, SEA, 12) or near(c, LAND, 24)
            if not near(c, ground, 12):
                if WORD[0] <= x < WORD[2] and WORD[1] <= y < WORD[3]:
                    ink += 1
                else:
                    stray += 1
    scale = (2 / step) ** 2
    if (share(pixels, width, MAP_CHIP, CHIP_LIT, 4) > 0.5 and share(pixels, width, PLAY, ACCENT, 4) > 0.6
            and ground_pixels > 0.5 * total):
        return "map"
    if 0 < ink < 2000 * scale and stray < 50 * scale:
        return "placeholder"
    return "other"


def shot(wid, name):
    return window_driver.grab(wid, os.path.join(OUT, name), env)


class FastFrames:
    """The window's pixels straight from the X server, a frame in a few
    tens of milliseconds (a screenshot program takes a second and more on a
    loaded machine, longer than the job may run)."""

    def __init__(self, wid):
        self.display = xdisplay.Display()
        self.window = self.display.create_resource_object("window", wid)

    def frame(self):
        g = self.window.get_geometry()
        image = self.window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xffffffff)
        data = image.data if isinstance(image.data, bytes) else bytes(image.data)
        rgb = bytearray(g.width * g.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return g.width, g.height, bytes(rgb)

    def close(self):
        self.display.close()


def save_frame(frame, name):
    width, height, rgb = frame
    path = os.path.join(OUT, name)
    subprocess.run(["/usr/bin/convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path],
                   input=rgb, check=True, timeout=60)
    return path


def zero_png(path, width, height):
    """A valid PNG of transparent black pixels, written row by row."""
    chunk = window_driver.png_chunk
    packer = zlib.compressobj(1)
    row = bytes(1 + width * 4)
    idat = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", idat) + chunk(b"IEND", b""))


scratch, home, env = window_driver.scratch_home("corvane-map-geometry-window-", OUT)
vault = os.path.join(scratch, "family")
subprocess.run([VAULT_TOOL, "generate", vault, str(PERSONS), "7"], check=True, capture_output=True, timeout=240)
# The last person's portrait is a large scan (8,000 x 8,000, within the
# decoder's limits): their life story's job decodes it after the geometry.
os.makedirs(os.path.join(vault, "Media"), exist_ok=True)
zero_png(os.path.join(vault, "Media", "scan.png"), 8000, 8000)
person = os.path.join(vault, "Persons", "I1.md")
with open(person, encoding="utf-8") as f:
    note = f.read()
with open(person, "w", encoding="utf-8") as f:
    f.write(note.replace("type: person\n", "type: person\nmedia:\n- Media/scan.png\n", 1))
config = os.path.join(home, ".config", "corvane-family", "config.toml")
os.makedirs(os.path.dirname(config), exist_ok=True)
with open(config, "w", encoding="utf-8") as f:
    f.write(f'update_check = false\ntheme = "light"\n\n'
            f'[[vaults]]\nid = "v"\nname = "V"\npath = "{vault}"\nmanaged = false\n\n'
            f'[archives."{vault}"]\nlast_person = "@I1@"\n')
settled = window_driver.settled_steps(OUT, env, prefix="map-geometry-")


def frames_until(frames, done, seconds, kept=200):
    """Frames until `done(kind)` or the time is up; the (seconds, kind,
    frame) of each of the last `kept`. Judging a frame in full takes longer
    on a loaded machine than the job may run, so each is first looked at
    coarsely, in full only when that look is done, and the frames kept are
    judged afterwards (alike frames once)."""
    raw = collections.deque(maxlen=kept)
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        frame = frames.frame()
        raw.append((time.monotonic() - start, frame))
        if done(looks(frame, step=8)) and done(looks(frame)):
            break
    judged = {}
    seen = []
    for t, frame in raw:
        if frame[2] not in judged:
            judged[frame[2]] = looks(frame)
        seen.append((t, judged[frame[2]], frame))
    return seen


def loaded(png):
    """The window has left the loading screen: the rail's icons are drawn
    along its left edge."""
    width, _, pixels = read_ppm(png)
    ground = tuple(pixels[(740 * width + 30) * 3:(740 * width + 30) * 3 + 3])
    return sum(1 for y in range(10, 230) for x in range(10, 40)
               if not near(tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]), ground, 40)) > 100


def steps(wid):
    for _ in range(240):
        if loaded(shot(wid, "map-geometry-loading.png")):
            break
        time.sleep(0.5)
    os.remove(os.path.join(OUT, "map-geometry-loading.png"))
    start = settled(wid, "0-home.png")
    check(looks(start) == "other", "the window starts on the home screen")

    frames = FastFrames(wid)
    # The life story's tab, closed while its job runs.
    window_driver.click(wid, LIFE_STORY, env)
    story = frames_until(frames, lambda k: k != "other", 20)
    kind = story[-1][1] if story else "none"
    if check(kind == "placeholder", f"the life story shows \"Computing…\" while its job runs ({kind})"):
        window_driver.click(wid, STORY_TAB_CLOSE, env)
        closed_at = time.monotonic()
        save_frame(story[-1][2], "map-geometry-story-computing.png")
        closed = settled(wid, "2-story-closed.png")
        check(looks(closed) == "other", f"its × closes the tab while the run goes on ({looks(closed)})")
        gone = window_driver.changed_pixels(os.path.join(OUT, "map-geometry-story-computing.png"), closed, CHIP, 24)
        check(gone > 300, f"and its tab is gone from the switcher ({gone} px changed)")
        later = []
        while time.monotonic() - closed_at < DROPPED_AFTER:
            time.sleep(1.0)
            later.append(shot(wid, "map-geometry-3-after-close.png"))
        # The middle of the screen: the status line times out meanwhile,
        # and the backdrop's branches at the sides are drawn again for the
        # taller page.
        moved = max(window_driver.changed_pixels(closed, p, STILL, 24) for p in later)
        check(moved < 200, f"the closed tab's result is dropped: the window stays as it was "
                           f"for {DROPPED_AFTER:.0f} s ({moved} px change)")

    # The map shortcut: the placeholder until the geometry arrives, then the map.
    window_driver.press_keys(wid, "ctrl+3", env)
    run = frames_until(frames, lambda k: k == "map", 60)
    kinds = [k for _, k, _ in run]
    print("after Ctrl+3:", " ".join(f"{t:.1f}:{k}" for t, k, _ in run))
    if run:
        save_frame(run[-1][2], "map-geometry-map.png")
    if check(kinds and kinds[-1] == "map", "Ctrl+3 ends on the map"):
        placeholders = [r for r in run if r[1] == "placeholder"]
        if check(placeholders, f"with \"Computing…\" before it ({len(placeholders)} frames)"):
            save_frame(placeholders[-1][2], "map-geometry-computing.png")
        # Before the key is taken the home screen may still stand; once the
        # placeholder shows, nothing but the map replaces it.
        first = kinds.index("placeholder") if "placeholder" in kinds else len(kinds)
        first_map = kinds.index("map")
        check(all(k == "placeholder" for k in kinds[first:first_map]),
              "nothing but the placeholder stands between it and the map")
        save_frame(run[-1][2], "map-geometry-map.png")
        after = []
        for _ in range(4):
            time.sleep(0.5)
            after.append(looks(frames.frame()))
        check(all(k == "map" for k in after), f"and the map stays ({after})")
        shot(wid, "map-geometry-5-map-later.png")
    frames.close()


window_driver.run_once(PROGRAM, env, steps, settle=3)
finish(scratch, OUT)
