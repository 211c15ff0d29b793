"""Tagging a face on a photo in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): photo_tag_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch git copy of examples/vault where Wojciech Wrona (@I1@, the
settings' last person) has one photo, the inspector shows it as his
portrait. A click on it opens the photo; "People" turns face mode on; a drag
over the photo draws a box; typing his given name finds him and Enter tags
him: his note gains the photo tag and the cut-out is written under
Media/portraits. The screenshots stay in the output folder.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, read_ppm  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
# The photo is one flat colour no other part of the window has.
PHOTO_COLOUR = (40, 170, 60)
PHOTO_SIZE = (1000, 800)
CONVERT = "/usr/bin/convert"
# The overlay's "People" button in the 1024 x 768 window.
PEOPLE_BUTTON = (99, 41)

scratch, home, env, family, config = window_driver.example_vault_home("corvane-photo-tag-window-", SOURCE, OUT,
                                                                     last_person="@I1@")
os.makedirs(os.path.join(family, "Media"))
subprocess.run([CONVERT, "-size", f"{PHOTO_SIZE[0]}x{PHOTO_SIZE[1]}", "xc:rgb" + str(PHOTO_COLOUR),
                os.path.join(family, "Media", "family.jpg")], check=True)
note = os.path.join(family, "Persons", "I1.md")
with open(note, encoding="utf-8") as f:
    text = f.read()
with open(note, "w", encoding="utf-8") as f:
    f.write(text.replace("gedcom_id: '@I1@'\n", "media:\n- Media/family.jpg\ngedcom_id: '@I1@'\n", 1))
window_driver.commit_vault(family, env)
cut_out = os.path.join(family, "Media", "portraits", "I1_family.jpg")


def photo_box(png):
    """The box (x0, y0, x1, y1) of the widest patch of the photo's colour (a
    JPEG's flat colour comes back within a few steps): the rows above and
    below its widest run that hold a run over the same columns. None when
    the colour is nowhere."""
    width, height, pixels = read_ppm(png)
    near = re.compile(b"(?:[\x1e-\x32][\xa0-\xb4][\x32-\x46])+")
    runs = {}
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        for m in near.finditer(line):
            start = m.start() + (3 - m.start() % 3) % 3
            n = (m.end() - start) // 3
            if n >= 20 and n > runs.get(y, (0, 0))[1] - runs.get(y, (0, 0))[0]:
                runs[y] = (start // 3, start // 3 + n)
    if not runs:
        return None
    widest = max(runs, key=lambda y: runs[y][1] - runs[y][0])
    x0, x1 = runs[widest]
    overlaps = lambda y: y in runs and runs[y][0] < x1 and runs[y][1] > x0
    top, bottom = widest, widest
    while overlaps(top - 1):
        top -= 1
    while overlaps(bottom + 1):
        bottom += 1
    return (x0, top, x1, bottom + 1)


def wait_for_photo(wid, name, wider_than):
    """Screenshots until the photo shows wider than `wider_than` pixels and
    the window has stopped changing (the panels ease in); its box."""
    path = os.path.join(OUT, name)
    box = None
    for _ in range(60):
        window_driver.settled(wid, path, env)
        if os.path.exists(path):
            box = photo_box(path)
            if box and box[2] - box[0] > wider_than:
                return box
        time.sleep(0.25)
    return box


def note_text():
    with open(note, encoding="utf-8") as f:
        return f.read()


def steps(wid):
    portrait = wait_for_photo(wid, "photo-tag-inspector.png", 40)
    if check(portrait is not None and portrait[2] - portrait[0] > 40,
             f"the inspector shows the photo as the portrait ({portrait})"):
        window_driver.click(wid, ((portrait[0] + portrait[2]) // 2, (portrait[1] + portrait[3]) // 2), env)
        shown = wait_for_photo(wid, "photo-tag-opened.png", 300)
        check(shown is not None and shown[2] - shown[0] > 300, f"a click on it opens the photo large ({shown})")
        window_driver.click(wid, PEOPLE_BUTTON, env)
        time.sleep(1.5)
        faces = wait_for_photo(wid, "photo-tag-faces.png", 300)
        if check(faces is not None and shown is not None and faces != shown,
                 f"\"People\" turns face mode on: the photo makes room for the side column ({shown} -> {faces})"):
            w, h = faces[2] - faces[0], faces[3] - faces[1]
            start = (faces[0] + w // 4, faces[1] + h // 10)
            window_driver.drag(wid, start, (w // 2, h // 2), env=env)
            time.sleep(1)
            window_driver.grab(wid, os.path.join(OUT, "photo-tag-box.png"), env)
            window_driver.type_text(wid, "Wojciech", env)
            time.sleep(1)
            window_driver.grab(wid, os.path.join(OUT, "photo-tag-search.png"), env)
            window_driver.press_keys(wid, "Return", env)
            tagged = False
            for _ in range(60):
                time.sleep(0.5)
                tagged = "photo_tags:" in note_text() and os.path.exists(cut_out)
                if tagged:
                    break
            window_driver.settled(wid, os.path.join(OUT, "photo-tag-tagged.png"), env)
            text = note_text()
            check("photo_tags:" in text and "Media/family.jpg" in text.split("photo_tags:", 1)[-1],
                  "Enter tags Wojciech: his note gains the photo's tag")
            check("Media/portraits/I1_family.jpg" in text, "his note lists the cut-out among his media")
            if check(os.path.exists(cut_out), "the cut-out is written under Media/portraits"):
                size = subprocess.run([CONVERT, cut_out, "-format", "%w %h", "info:"], capture_output=True,
                                      text=True).stdout.split()
                cw, ch = (int(v) for v in size)
                # The box is half the shown photo's width and height, give or
                # take the pixels at the drag's ends.
                check(abs(cw - PHOTO_SIZE[0] // 2) <= 12 and abs(ch - PHOTO_SIZE[1] // 2) <= 12,
                      f"the cut-out is the box's part of the photo ({cw} x {ch})")


window_driver.run_once(PROGRAM, env, steps, settle=0)
finish(scratch, OUT)
