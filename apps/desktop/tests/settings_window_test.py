"""The settings page in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): settings_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault: the settings shortcut (Ctrl+,) opens the
page; Shortcuts is chosen on the rail; Quick find is rebound by pressing
Ctrl+Shift+Y, and config.toml holds the new key; church feasts are toggled
in General, and the file changes; after a restart the new key opens quick
find. The screenshots stay in the output folder (settings-*.png).

The controls are clicked where the page draws them in the 1024 x 768 window
the program opens on a fresh home: the card is centred, its rail and rows at
fixed places; Quick find's row is the last, reached by scrolling the body to
its end.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home, file_bytes  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
scratch, home, env, vault, config = example_vault_home("corvane-settings-window-", SOURCE, OUT)

# Window coordinates of the page's controls in the 1024 x 768 window the
# program opens here (see the module's note).
RAIL_GENERAL = (134, 150)
RAIL_SHORTCUTS = (170, 295)
BODY = (600, 400)
QUICK_FIND_CHANGE = (467, 578)
CHURCH_FEASTS = (331, 521)


def file_text():
    with open(config, encoding="utf-8") as f:
        return f.read()



def shot(wid, name):
    path = os.path.join(OUT, f"settings-{name}.png")
    window_driver.screenshot(wid, path, lambda c: c is not None, env)
    return path


def scroll_down(wid, at, times):
    subprocess.run(["xdotool", "mousemove", "--window", str(wid), str(at[0]), str(at[1])], env=env,
                   capture_output=True, timeout=30)
    for _ in range(times):
        subprocess.run(["xdotool", "click", "5"], env=env, capture_output=True, timeout=30)
        time.sleep(0.05)


def wait(wid, name, what, looks):
    """The picture once the page shows what the next step acts on, drawn
    and standing still (seconds late in a sanitizer's build)."""
    return window_driver.wait_for(wid, os.path.join(OUT, f"settings-{name}.png"), what, looks, env)


def rail_pixel(at):
    """A look: the rail entry at `at` is drawn as in the picture given."""
    return lambda path: (lambda shot: shot.pixel(105, at[1]) == window_driver.pixel_of(path, 105, at[1]))


def until(condition):
    """Waits for a file the program writes to say what is checked next."""
    deadline = time.monotonic() + window_driver.WAIT_SECONDS
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.25)


def first_run(wid):
    home_shot = wait(wid, "home", "the switcher", window_driver.drawn(window_driver.SWITCHER))
    window_driver.press_keys(wid, "ctrl+comma", env)
    general = wait(wid, "general", "the settings page with its rail",
                   window_driver.appears(home_shot, window_driver.box_around(RAIL_SHORTCUTS, 40, 8)))
    check(file_bytes(general) != file_bytes(home_shot), "Ctrl+, opens the settings page")

    window_driver.click(wid, RAIL_SHORTCUTS, env)
    shortcuts = wait(wid, "shortcuts", "the Shortcuts section",
                     window_driver.changed_from(general, (250, 60, 1000, 740)))
    check(file_bytes(shortcuts) != file_bytes(general), "Shortcuts on the rail shows its section")
    # The chosen rail entry is filled now; General is not any more.
    check(window_driver.pixel_of(shortcuts, 105, RAIL_SHORTCUTS[1]) != window_driver.pixel_of(general, 105, RAIL_SHORTCUTS[1])
          and window_driver.pixel_of(shortcuts, 105, RAIL_GENERAL[1]) != window_driver.pixel_of(general, 105, RAIL_GENERAL[1]),
          "the rail marks Shortcuts as the section shown")
    scroll_down(wid, BODY, 40)  # Quick find is the last row
    end = wait(wid, "shortcuts-end", "the Shortcuts section scrolled to its end",
               window_driver.all_of(window_driver.changed_from(shortcuts, (300, 60, 1000, 760)),
                                    window_driver.drawn(window_driver.box_around(QUICK_FIND_CHANGE, 30, 8))))
    window_driver.click(wid, QUICK_FIND_CHANGE, env)
    pending = wait(wid, "rebind-pending", "Quick find's rebind pending",
                   window_driver.changed_from(end, window_driver.box_around(QUICK_FIND_CHANGE, 80, 12), 10))
    window_driver.press_keys(wid, "ctrl+shift+y", env)
    rebound = wait(wid, "rebound", "Quick find's rebind ended",
                   window_driver.changed_from(pending, window_driver.box_around(QUICK_FIND_CHANGE, 80, 12), 10))
    check(file_bytes(rebound) != file_bytes(pending), "the pressed chord ends the pending rebind")
    until(lambda: 'quick_find = "ctrl+shift+y"' in file_text())
    text = file_text()
    check('quick_find = "ctrl+shift+y"' in text, "config.toml holds Quick find on Ctrl+Shift+Y")

    window_driver.click(wid, RAIL_GENERAL, env)
    # Shortcuts is no longer marked (General is, under the pointer).
    wait(wid, "general-again", "the General section with its church feasts box",
         window_driver.all_of(rail_pixel(RAIL_SHORTCUTS)(general),
                              window_driver.drawn(window_driver.box_around(CHURCH_FEASTS, 12, 8), 10)))
    before = file_text()
    window_driver.click(wid, CHURCH_FEASTS, env)
    until(lambda: file_text() != before)
    shot(wid, "feasts-toggled")
    after = file_text()
    check(after != before and "show_church_feasts" in after, "toggling church feasts changes config.toml")
    window_driver.press_keys(wid, "Escape", env)
    time.sleep(1)


def second_run(wid):
    home_shot = wait(wid, "restarted", "the switcher", window_driver.drawn(window_driver.SWITCHER))
    window_driver.press_keys(wid, "ctrl+shift+y", env)
    # The quick-find box covers the inspector's empty text.
    found = wait(wid, "quick-find", "the quick-find box",
                 lambda shot: shot.pixel(300, 200) != window_driver.pixel_of(home_shot, 300, 200))
    check(window_driver.pixel_of(found, 300, 200) != window_driver.pixel_of(home_shot, 300, 200),
          "after a restart Ctrl+Shift+Y opens quick find")
    window_driver.press_keys(wid, "Escape", env)
    time.sleep(1)


window_driver.run_once(PROGRAM, env, first_run)
window_driver.run_once(PROGRAM, env, second_run)
finish(scratch, OUT)
