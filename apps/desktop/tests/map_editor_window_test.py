"""The map editor panel in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): map_editor_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault whose map.geojson holds three elements
(a country, a river, a church), with the editor's shortcut bound to
Ctrl+Shift+U: the map shortcut (Ctrl+3) opens the map, the editor's shortcut
its panel, whose list shows three rows, each with its ✕. A click on the
second row's ✕ leaves the other two in the file, which is replaced once (one
rename onto map.geojson, watched through inotify; no temporary file left),
and the list in the window shows two rows. The screenshots stay in the
output folder.
"""
import ctypes
import json
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, example_vault_home, finish, read_ppm  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]

COUNTRY = {"type": "Feature",
           "geometry": {"type": "Polygon",
                        "coordinates": [[[20.0, 51.0], [22.0, 51.0], [22.0, 53.0], [20.0, 53.0], [20.0, 51.0]]]},
           "properties": {"ardeny_kind": "country", "name": "Mazovia"}}
RIVER = {"type": "Feature",
         "geometry": {"type": "LineString", "coordinates": [[19.0, 50.0], [20.5, 51.5], [21.0, 52.5]]},
         "properties": {"ardeny_kind": "river", "name": "Vistula"}}
CHURCH = {"type": "Feature",
          "geometry": {"type": "Point", "coordinates": [19.5, 50.25]},
          "properties": {"ardeny_kind": "poi", "name": "St Anne", "poi": "church"}}

scratch, home, env, vault, config = example_vault_home("corvane-map-editor-window-", SOURCE, OUT,
                                                         '[keybindings]\ntoggle_map_editor = "ctrl+shift+u"\n\n')
MAP_FILE = os.path.join(vault, "map.geojson")
with open(MAP_FILE, "w", encoding="utf-8") as f:
    json.dump({"type": "FeatureCollection", "features": [COUNTRY, RIVER, CHURCH]}, f, indent=2)

# Places in the window at its first size (1024 x 768): the panel's rows of
# drawn elements, 24 px apart, the first from y 224, their text from x 680
# (the name and kind; the ✕ follows, near x 938, drawn fainter under the
# pointer after the click).
ROW_TOP, ROW_HEIGHT = 224, 24
ROW_TEXT = (680, 920)
DELETE_X = 938

# inotify(7): the events that put new bytes under a name in the vault.
IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE, IN_NONBLOCK = 0x8, 0x80, 0x100, 0o4000
libc = ctypes.CDLL(None, use_errno=True)


def watch_folder(path):
    fd = libc.inotify_init1(IN_NONBLOCK)
    check(fd >= 0, "inotify watches the vault folder")
    libc.inotify_add_watch(fd, path.encode(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)
    return fd


def folder_events(fd):
    """The (mask, name) pairs waiting on the watch."""
    events = []
    while True:
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            return events
        at = 0
        while at < len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0").decode(errors="replace")
            events.append((mask, name))
            at += 16 + length


def row_box(i):
    return (ROW_TEXT[0], ROW_TOP + i * ROW_HEIGHT, ROW_TEXT[1], ROW_TOP + (i + 1) * ROW_HEIGHT)


def ink(png, box):
    """The dark (text) pixels inside `box` (x0, y0, x1, y1) of a PNG or a
    Picture."""
    shot = window_driver.picture(png) if isinstance(png, str) else png
    width, pixels = shot.width, shot.rgb
    return sum(1 for y in range(box[1], box[3]) for x in range(box[0], box[2])
               if max(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) < 128)


def same_picture(a, box_a, b, box_b):
    """Whether two boxes of the same size hold the same pixels."""
    wa, _, pa = read_ppm(a)
    wb, _, pb = read_ppm(b)
    for dy in range(box_a[3] - box_a[1]):
        ra = ((box_a[1] + dy) * wa + box_a[0]) * 3
        rb = ((box_b[1] + dy) * wb + box_b[0]) * 3
        if pa[ra:ra + (box_a[2] - box_a[0]) * 3] != pb[rb:rb + (box_b[2] - box_b[0]) * 3]:
            return False
    return True


def delete_box(i):
    return (DELETE_X - 10, ROW_TOP + i * ROW_HEIGHT, DELETE_X + 10, ROW_TOP + (i + 1) * ROW_HEIGHT)


def rows_shown(png):
    """The rows that hold a text and a ✕."""
    shot = window_driver.picture(png) if isinstance(png, str) else png
    return [i for i in range(6) if ink(shot, row_box(i)) > 50 and ink(shot, delete_box(i)) > 5]


# The map header's "Filters" pill, drawn once the map is worked out
# ("Computing..." before, for seconds in a sanitizer's build).
FILTERS = (313, 59)


settled = window_driver.settled_steps(OUT, env, prefix="map-editor-")


def steps(wid):
    # Each key and click waits until what it acts on is drawn and stands
    # still.
    start = settled(wid, "0-start.png", "the switcher", window_driver.drawn(window_driver.SWITCHER))
    window_driver.press_keys(wid, "ctrl+3", env)
    settled(wid, "1-map.png", "the map's header with its Filters pill",
            window_driver.appears(start, window_driver.box_around(FILTERS, 30, 8)))
    window_driver.press_keys(wid, "ctrl+shift+u", env)
    before = settled(wid, "2-panel.png", "the map editor's list of three elements",
                     lambda shot: rows_shown(shot) == [0, 1, 2])
    check(rows_shown(before) == [0, 1, 2], f"the panel lists three drawn elements (rows {rows_shown(before)})")
    fd = watch_folder(vault)
    old = os.stat(MAP_FILE)
    window_driver.click(wid, (DELETE_X, ROW_TOP + ROW_HEIGHT + ROW_HEIGHT // 2), env)
    after = settled(wid, "3-deleted.png", "the list without the deleted row",
                    window_driver.changed_from(before, (ROW_TEXT[0], ROW_TOP, DELETE_X + 10, ROW_TOP + 3 * ROW_HEIGHT),
                                               50))
    time.sleep(2)  # a second write, if one came, would land by now
    events = folder_events(fd)
    os.close(fd)
    # One write: one temporary file made and renamed onto map.geojson (its
    # close after the rename is reported under the new name).
    renamed = [e for e in events if e[1] == "map.geojson" and e[0] & IN_MOVED_TO]
    made = [e for e in events if e[1].startswith("map.geojson") and e[0] & IN_CREATE]
    check(len(renamed) == 1 and len(made) == 1 and made[0][1] != "map.geojson",
          f"map.geojson is written once, by a rename ({events})")
    check(os.stat(MAP_FILE).st_ino != old.st_ino, "it is replaced by a rename, not rewritten in place")
    left = sorted(n for n in os.listdir(vault) if n.startswith("map.geojson") and n != "map.geojson")
    check(not left, f"no temporary file is left beside it ({left})")
    with open(MAP_FILE, encoding="utf-8") as f:
        features = json.load(f).get("features")
    names = [e.get("properties", {}).get("name") for e in features or []]
    check(features == [COUNTRY, CHURCH], f"the file holds the country and the church as they were, in order ({names})")
    check(rows_shown(after) == [0, 1], f"the panel lists two elements (rows {rows_shown(after)})")
    check(same_picture(before, row_box(0), after, row_box(0)), "the first row stays as it was")
    check(same_picture(before, row_box(2), after, row_box(1)), "the third row moves up into the second place")


window_driver.run_once(PROGRAM, env, steps)
finish(scratch, OUT)
