"""The person inspector in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): inspector_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault whose settings name a last person for
that vault, the inspector shows that person at start: the header card's
portrait box (74 × 98, a 1-pixel border) is filled with the placeholder
colour, as the person has no picture. The screenshot stays in the output
folder.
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
PLACEHOLDER = (239, 231, 216)

def placeholder_lines(png):
    """The scan lines holding a run of the placeholder colour 60 to 74
    pixels long (the box's inside beside the silhouette's edges)."""
    width, height, pixels = read_ppm(png)
    run = re.compile(b"(?:" + re.escape(bytes(PLACEHOLDER)) + b")+")
    lines = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        for m in run.finditer(line):
            start = m.start() + (3 - m.start() % 3) % 3
            n = (m.end() - start) // 3
            if 60 <= n <= 74:
                lines.append((y, start // 3))
                break
    return lines


scratch, home, env = scratch_home("corvane-inspector-window-", OUT)
config = os.path.join(home, ".config", "corvane-family", "config.toml")

family = os.path.join(scratch, "family")
shutil.copytree(os.path.join(SOURCE, "examples", "vault"), family)
os.makedirs(os.path.dirname(config), exist_ok=True)
with open(config, "w", encoding="utf-8") as f:
    f.write(f'update_check = false\ntheme = "light"\n\n[[vaults]]\nid = "v"\nname = "V"\npath = "{family}"\n'
            f'managed = false\n\n[archives."{family}"]\nlast_person = "@I5@"\n')

proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
shot = os.path.join(OUT, "inspector-last-person.png")
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        lines = []
        for _ in range(100):
            window_driver.screenshot(ids[0], shot, lambda c: c is not None, env, tries=1)
            if os.path.exists(shot):
                lines = placeholder_lines(shot)
                if len(lines) >= 20:
                    break
        check(len(lines) >= 20, f"the portrait box is filled with {PLACEHOLDER} ({len(lines)} lines)")
        if lines:
            y, x = lines[len(lines) // 2]
            check(window_driver.pixel_of(shot, x + 2, y) == PLACEHOLDER,
                  f"the pixel at ({x + 2}, {y}) inside the box is the placeholder colour")
        window_driver.close_until_gone(ids[0], proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")

finish(scratch, OUT)
