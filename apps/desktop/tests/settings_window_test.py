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


def first_run(wid):
    home_shot = shot(wid, "home")
    window_driver.press_keys(wid, "ctrl+comma", env)
    time.sleep(2)
    general = shot(wid, "general")
    check(file_bytes(general) != file_bytes(home_shot), "Ctrl+, opens the settings page")

    window_driver.click(wid, RAIL_SHORTCUTS, env)
    time.sleep(1.5)
    shortcuts = shot(wid, "shortcuts")
    check(file_bytes(shortcuts) != file_bytes(general), "Shortcuts on the rail shows its section")
    # The chosen rail entry is filled now; General is not any more.
    check(window_driver.pixel_of(shortcuts, 105, RAIL_SHORTCUTS[1]) != window_driver.pixel_of(general, 105, RAIL_SHORTCUTS[1])
          and window_driver.pixel_of(shortcuts, 105, RAIL_GENERAL[1]) != window_driver.pixel_of(general, 105, RAIL_GENERAL[1]),
          "the rail marks Shortcuts as the section shown")
    scroll_down(wid, BODY, 40)  # Quick find is the last row
    time.sleep(1)
    shot(wid, "shortcuts-end")
    window_driver.click(wid, QUICK_FIND_CHANGE, env)
    time.sleep(1)
    pending = shot(wid, "rebind-pending")
    window_driver.press_keys(wid, "ctrl+shift+y", env)
    time.sleep(1.5)
    rebound = shot(wid, "rebound")
    check(file_bytes(rebound) != file_bytes(pending), "the pressed chord ends the pending rebind")
    text = file_text()
    check('quick_find = "ctrl+shift+y"' in text, "config.toml holds Quick find on Ctrl+Shift+Y")

    window_driver.click(wid, RAIL_GENERAL, env)
    time.sleep(1.5)
    before = file_text()
    window_driver.click(wid, CHURCH_FEASTS, env)
    time.sleep(1.5)
    shot(wid, "feasts-toggled")
    after = file_text()
    check(after != before and "show_church_feasts" in after, "toggling church feasts changes config.toml")
    window_driver.press_keys(wid, "Escape", env)
    time.sleep(1)


def second_run(wid):
    home_shot = shot(wid, "restarted")
    window_driver.press_keys(wid, "ctrl+shift+y", env)
    time.sleep(2)
    found = shot(wid, "quick-find")
    # The quick-find box covers the inspector's empty text.
    check(window_driver.pixel_of(found, 300, 200) != window_driver.pixel_of(home_shot, 300, 200),
          "after a restart Ctrl+Shift+Y opens quick find")
    window_driver.press_keys(wid, "Escape", env)
    time.sleep(1)


window_driver.run_once(PROGRAM, env, first_run)
window_driver.run_once(PROGRAM, env, second_run)
finish(scratch, OUT)
