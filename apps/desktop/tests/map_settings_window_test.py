"""Map settings kept across a restart, in the program's real window on a
virtual display.

Run on an X display (tools/own_display.py gives one): map_settings_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault whose settings have the graticule off,
the map shortcut (Ctrl+3) opens the map, its "Filters" pill the Filters
panel; the Base map tab's Graticule box, ticked, writes `graticule = true`
into config.toml. The inspector's "Life story" opens the last person's life
story; the Cinema tab's "Short: riddle" writes its values into
`[life_story]`, and after a restart the same pill shows selected. The
screenshots stay in the output folder.
"""
import os
import sys
import time
import tomllib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, example_vault_home, finish  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
# Places in the window at its first size (1024 x 768): the map header's
# "Filters" pill, the panel's "Base map" tab and its Graticule box, the
# inspector's rail button.
FILTERS = (313, 59)
BASE_MAP = (765, 68)
GRATICULE = (744, 214)
INSPECTOR_RAIL = (25, 61)
LIFE_STORY = (130, 175)
CINEMA_TAB = (811, 68)
SHORT_RIDDLE = (874, 164)
SHORT_STORY = (779, 164)
# The life story's "Filters" pill with the inspector closed.
STORY_FILTERS = (383, 84)
# The theme's dark green: a selected pill, a ticked box.
GREEN = (47, 107, 79)
# The fill of the life story's chip under the switcher.
CHIP = (214, 219, 207)


def around(at, dx, dy):
    """The box reaching `dx` and `dy` either side of a point."""
    return (at[0] - dx, at[1] - dy, at[0] + dx, at[1] + dy)


def selected(colour):
    """A selected pill is filled with the theme's dark green."""
    r, g, b = colour
    return g > r + 30 and max(colour) < 140

scratch, home, env, vault, config = example_vault_home(
    "corvane-map-settings-window-", SOURCE, OUT, settings="[map_look]\ngraticule = false\n\n")
with open(config, "a", encoding="utf-8") as f:
    f.write(f'\n[archives."{vault}"]\nlast_person = "@I5@"\n')


def config_table_once(name, done):
    """The table `name` of config.toml, read again until `done(table)` holds
    (the program writes its settings a moment after the click)."""
    table = {}
    deadline = time.monotonic() + window_driver.WAIT_SECONDS
    while time.monotonic() < deadline:
        time.sleep(0.25)
        with open(config, "rb") as f:
            table = tomllib.load(f).get(name, {})
        if done(table):
            break
    return table


settled = window_driver.settled_steps(OUT, env)
# Each click waits until what it aims at is drawn and stands still: a busy
# window (a sanitizer's build) shows "Computing..." or half a panel for
# seconds, and a click then lands on something else.
SWITCHER = window_driver.SWITCHER


def first(wid):
    start = settled(wid, "settings-0-start.png", "the switcher", window_driver.drawn(SWITCHER))
    window_driver.press_keys(wid, "ctrl+3", env)
    shown = settled(wid, "settings-1-map.png", "the map's header with its Filters pill",
                    window_driver.appears(start, around(FILTERS, 30, 8)))
    window_driver.click(wid, FILTERS, env)
    panel = settled(wid, "settings-2-filters.png", "the Filters panel with its Base map tab",
                    window_driver.appears(shown, around(BASE_MAP, 35, 9)))
    window_driver.click(wid, BASE_MAP, env)
    settled(wid, "settings-3-basemap.png", "the Base map tab selected, its Graticule box drawn",
            window_driver.all_of(window_driver.share(around(BASE_MAP, 30, 5), GREEN),
                                 window_driver.appears(panel, around(GRATICULE, 8, 8), least=10)))
    window_driver.click(wid, GRATICULE, env)
    look = config_table_once("map_look", lambda t: t.get("graticule") is True)
    check(look.get("graticule") is True, f"ticking Graticule writes graticule = true ({look})")
    ticked = settled(wid, "settings-4-graticule.png", "the Graticule box ticked",
                     window_driver.share(around(GRATICULE, 6, 6), GREEN, 20))
    window_driver.click(wid, INSPECTOR_RAIL, env)
    settled(wid, "settings-5-inspector.png", "the inspector with the person's Life story button",
            window_driver.appears(ticked, around(LIFE_STORY, 30, 8)))
    window_driver.click(wid, LIFE_STORY, env)
    settled(wid, "settings-6-life-story.png", "the life story with its chip and the panel's Cinema tab",
            window_driver.all_of(window_driver.share((410, 124, 560, 138), CHIP, 6, 0.5),
                                 window_driver.drawn(around(CINEMA_TAB, 20, 7))))
    window_driver.click(wid, CINEMA_TAB, env)
    settled(wid, "settings-7-cinema.png", "the Cinema tab selected with its presets",
            window_driver.all_of(window_driver.share(around(CINEMA_TAB, 20, 5), GREEN),
                                 window_driver.drawn(around(SHORT_RIDDLE, 30, 7))))
    window_driver.click(wid, SHORT_RIDDLE, env)
    story = config_table_once("life_story", lambda t: t.get("title_card") == "riddle")
    wanted = {"title_card": "riddle", "express": True, "film_seconds": 15, "text_scale": 250,
              "riddle_hint": "event_and_place", "riddle_call": True}
    got = {k: story.get(k) for k in wanted}
    check(got == wanted, f"Short: riddle writes its values into [life_story] ({got})")
    settled(wid, "settings-8-riddle.png", "Short: riddle selected",
            window_driver.share(around(SHORT_RIDDLE, 20, 4), GREEN))


def again(wid):
    start = settled(wid, "settings-9-restart.png", "the switcher", window_driver.drawn(SWITCHER))
    window_driver.click(wid, INSPECTOR_RAIL, env)
    settled(wid, "settings-10-restart-inspector.png", "the inspector with the person's Life story button",
            window_driver.appears(start, around(LIFE_STORY, 30, 8)))
    window_driver.click(wid, LIFE_STORY, env)
    settled(wid, "settings-11-restart-life-story.png", "the life story with its chip and its Filters pill",
            window_driver.all_of(window_driver.share((64, 38, 200, 50), CHIP, 6, 0.5),
                                 window_driver.drawn(around(STORY_FILTERS, 28, 8))))
    window_driver.click(wid, STORY_FILTERS, env)
    path = settled(wid, "settings-12-restart-cinema.png", "the Filters panel on its Cinema tab with its presets",
                   window_driver.all_of(window_driver.share(around(CINEMA_TAB, 20, 5), GREEN),
                                        window_driver.drawn(around(SHORT_RIDDLE, 30, 7))))
    riddle = window_driver.pixel_of(path, SHORT_RIDDLE[0] - 32, SHORT_RIDDLE[1] - 6)
    story = window_driver.pixel_of(path, SHORT_STORY[0] - 32, SHORT_STORY[1] - 6)
    check(selected(riddle) and not selected(story),
          f"after a restart the Cinema tab shows Short: riddle selected ({riddle}, Short: story {story})")


window_driver.run_once(PROGRAM, env, first)
window_driver.run_once(PROGRAM, env, again)
finish(scratch, OUT)
