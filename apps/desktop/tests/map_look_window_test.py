"""The map's SVG export and its paper texture in the program's real window
on a virtual display.

Run on an X display (tools/own_display.py gives one): map_look_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault the map shortcut (Ctrl+3) opens the
map. Its header's "Export SVG" pill opens the save dialog; the path typed
there and Return write the map as an SVG file outside the vault: one
well-formed document (xmllint), whose place names hold Lipowiec, that
rsvg-convert turns into a PNG kept beside the screenshots. Then the Filters
panel's Base map tab: "Paper texture" unticked changes the map (the grain
and the darkened corners go), ticked again gives the first picture back.
The same steps run once more in the dark theme. The screenshots stay in the
output folder.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, example_vault_home, finish  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
# Places in the window at its first size (1024 x 768): the map header's
# "Export SVG" and "Filters" pills, the panel's "Base map" tab and its
# "Paper texture" box.
EXPORT_SVG = (451, 59)
FILTERS = (313, 59)
BASE_MAP = (765, 68)
PAPER = (744, 241)
# The status bar's close button: the export's "Exported to" line would
# otherwise go by itself part way through the paper steps, and the map,
# growing into its room, would differ everywhere.
STATUS_CLOSE = (1010, 755)
# The map's corner beside the panel: the paper darkens it.
CORNER = (8, 150, 180, 300)
# The status line along the window's foot.
STATUS = (0, 745, 1024, 768)
# Each theme's dark green: a selected pill, a ticked box.
GREEN = {"light": (47, 107, 79), "dark": (143, 204, 170)}


def around(at, dx, dy):
    """The box reaching `dx` and `dy` either side of a point."""
    return (at[0] - dx, at[1] - dy, at[0] + dx, at[1] + dy)


def one_theme(theme):
    scratch, home, env, vault, config = example_vault_home(f"corvane-map-look-window-{theme}-", SOURCE, OUT)
    if theme == "dark":
        with open(config, encoding="utf-8") as f:
            text = f.read()
        with open(config, "w", encoding="utf-8") as f:
            f.write(text.replace('theme = "light"', 'theme = "dark"'))
    svg = os.path.join(scratch, "exported", "family-map.svg")
    os.makedirs(os.path.dirname(svg))
    settled = window_driver.settled_steps(OUT, env, prefix=f"look-{theme}-")

    green = GREEN[theme]

    def steps(wid):
        # Each click and key waits until what it acts on is drawn and stands
        # still: the map shows "Computing..." for a while (seconds in a
        # sanitizer's build), and a click then lands on nothing.
        start = settled(wid, "0-start.png", "the switcher", window_driver.drawn(window_driver.SWITCHER))
        window_driver.press_keys(wid, "ctrl+3", env)
        shown = settled(wid, "1-map.png", "the map's header with its Export SVG pill",
                        window_driver.all_of(window_driver.appears(start, around(EXPORT_SVG, 22, 8)),
                                             window_driver.appears(start, around(FILTERS, 30, 8))))
        window_driver.click(wid, EXPORT_SVG, env)
        dialog = window_driver.wait_for_window(wid, f"the save dialog ({theme})", env)
        if dialog is not None:
            window_driver.wait_for(dialog, os.path.join(OUT, f"look-{theme}-1a-dialog.png"), "the save dialog drawn",
                                   window_driver.drawn((0, 0, 2000, 2000)), env)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(dialog)], env=env, capture_output=True,
                           timeout=30)
        # The save dialog, as the screen shows it.
        subprocess.run(["import", "-window", "root", os.path.join(OUT, f"look-{theme}-1b-dialog.png")], env=env,
                       capture_output=True, timeout=30)
        subprocess.run(["xdotool", "type", "--delay", "40", svg], env=env, capture_output=True, timeout=60)
        subprocess.run(["xdotool", "key", "Return"], env=env, capture_output=True, timeout=30)
        deadline = time.monotonic() + window_driver.WAIT_SECONDS
        while not os.path.exists(svg) and time.monotonic() < deadline:
            time.sleep(0.25)
        time.sleep(0.5)
        if check(os.path.exists(svg), f"Export SVG writes the file typed in the dialog ({theme})"):
            lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
            check(lint.returncode == 0, f"the exported file is well-formed XML ({lint.stderr.strip()})")
            names = subprocess.run(["xmllint", "--xpath", "//*[local-name()='text']/text()", svg],
                                   capture_output=True, text=True).stdout
            check("Lipowiec" in names, "its place names hold Lipowiec")
            png = os.path.join(OUT, f"look-{theme}-exported.png")
            rsvg = subprocess.run(["rsvg-convert", "-o", png, svg], capture_output=True, text=True)
            check(rsvg.returncode == 0 and os.path.exists(png), f"rsvg-convert draws it ({rsvg.stderr.strip()})")
            check(not os.listdir(vault) or not any(n.endswith(".svg") for n in os.listdir(vault)),
                  "nothing was written into the vault")
        settled(wid, "2-after-export.png", "the status line saying where the map went",
                window_driver.all_of(window_driver.changed_from(shown, STATUS, 50),
                                     window_driver.drawn(around(STATUS_CLOSE, 6, 6), 10)))
        window_driver.click(wid, STATUS_CLOSE, env)
        closed = settled(wid, "2b-status-closed.png", "the map without the status line",
                         window_driver.blank(around(STATUS_CLOSE, 6, 6), 10))
        window_driver.click(wid, FILTERS, env)
        panel = settled(wid, "3-filters.png", "the Filters panel with its Base map tab",
                        window_driver.appears(closed, around(BASE_MAP, 35, 9)))
        window_driver.click(wid, BASE_MAP, env)
        paper_on = settled(wid, "4-basemap.png", "the Base map tab selected, Paper texture ticked",
                           window_driver.all_of(window_driver.share(around(BASE_MAP, 30, 5), green),
                                                window_driver.share(around(PAPER, 6, 6), green, 20),
                                                window_driver.changed_from(panel, around(PAPER, 8, 8), 10)))
        window_driver.click(wid, PAPER, env)
        paper_off = settled(wid, "5-paper-off.png", "Paper texture unticked and the map drawn again",
                            window_driver.all_of(lambda shot: not window_driver.share(around(PAPER, 6, 6), green,
                                                                                      20)(shot),
                                                 window_driver.changed_from(paper_on, CORNER, 1000, 2)))
        n = window_driver.changed_pixels(paper_on, paper_off, CORNER, 2)
        check(n > 1000, f"unticking Paper texture changes the map's corner ({n} px, {theme})")
        window_driver.click(wid, PAPER, env)
        again = settled(wid, "6-paper-on.png", "Paper texture ticked and the paper back",
                        window_driver.all_of(window_driver.share(around(PAPER, 6, 6), green, 20),
                                             window_driver.unchanged_from(paper_on, CORNER, 50, 2)))
        n = window_driver.changed_pixels(paper_on, again, CORNER, 2)
        check(n < 50, f"ticking it again gives the paper back ({n} px differ, {theme})")

    window_driver.run_once(PROGRAM, env, steps)
    return scratch


last = None
for theme in ("light", "dark"):
    last = one_theme(theme)
finish(last, OUT)
