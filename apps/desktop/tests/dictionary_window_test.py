"""The archive dictionary in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): dictionary_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, with the dictionary's shortcut bound to
Ctrl+Shift+Y, the shortcut opens the settings page at the dictionary card;
the screenshot stays in the output folder (dictionary-card.png) for a person
to read the card's tabs and groups.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home, file_bytes  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
scratch, home, env, vault, config = example_vault_home("corvane-dictionary-window-", SOURCE, OUT,
                                                         '[keybindings]\ntoggle_vocabulary = "ctrl+shift+y"\n\n')



proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        wid = ids[0]
        # The vault loads (seconds in a sanitizer's build); then the shortcut,
        # and the card once it has come and stands still.
        home_shot = window_driver.wait_for(wid, os.path.join(OUT, "dictionary-home.png"), "the switcher",
                                           window_driver.drawn(window_driver.SWITCHER), env)
        window_driver.press_keys(wid, "ctrl+shift+y", env)
        card_shot = window_driver.wait_for(wid, os.path.join(OUT, "dictionary-card.png"), "the dictionary's card",
                                           window_driver.changed_from(home_shot), env)
        check(file_bytes(card_shot) != file_bytes(home_shot), "the dictionary shortcut changes the window (the card)")
        window_driver.press_keys(wid, "Escape", env)
        time.sleep(1)
        window_driver.close_until_gone(wid, proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
finish(scratch, OUT)
