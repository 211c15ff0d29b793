"""The sources, research log and "On this day" panels in the program's real
window on a virtual display.

Run on an X display (tools/own_display.py gives one): research_panels_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, each panel is opened by its shortcut
(Ctrl+E, Ctrl+G, Ctrl+K) and closed by it again; each opened panel changes the
window, and the screenshots stay in the output folder (panel-sources.png,
panel-research.png, panel-anniversaries.png) for a person to look at.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish, example_vault_home, file_bytes  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
scratch, home, env, vault, config = example_vault_home("corvane-research-panels-window-", SOURCE, OUT)

proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        wid = ids[0]
        # The vault loads (seconds in a sanitizer's build); each step then
        # waits until what it acts on has come and stands still (a status
        # line going by itself changes the window too, so each panel is
        # looked for where it opens).
        home_shot = window_driver.wait_for(wid, os.path.join(OUT, "panels-home.png"), "the switcher",
                                           window_driver.drawn(window_driver.SWITCHER), env)
        # "+ Add question", the research panel's first button at the top of
        # the left panel (the panel's layout at the window's first size).
        add_question = (230, 68)
        # Each panel opens on the left, beside the rail.
        left = (60, 60, 400, 700)
        before = home_shot
        for chord, name in (("ctrl+e", "sources"), ("ctrl+g", "research"), ("ctrl+k", "anniversaries")):
            window_driver.press_keys(wid, chord, env)
            # The panel slides open.
            opened = window_driver.changed_from(before, left)
            if name == "research":
                opened = window_driver.all_of(
                    opened, window_driver.share(window_driver.box_around(add_question, 40, 6), (47, 107, 79)))
            shot = window_driver.wait_for(wid, os.path.join(OUT, f"panel-{name}.png"), f"the {name} panel", opened,
                                          env)
            check(file_bytes(shot) != file_bytes(home_shot), f"{chord} opens the {name} panel (the window changes)")
            if name == "research":
                window_driver.click(wid, add_question, env)
                editor = window_driver.wait_for(wid, os.path.join(OUT, "panel-research-editor.png"),
                                                "the question editor", window_driver.changed_from(shot, left), env)
                check(file_bytes(editor) != file_bytes(shot), "+ Add question opens the question editor")
                window_driver.press_keys(wid, "Escape", env)
                shot = window_driver.settled(wid, os.path.join(OUT, f"panel-{name}-escape.png"), env)
            window_driver.press_keys(wid, chord, env)
            before = window_driver.wait_for(wid, os.path.join(OUT, f"panel-{name}-closed.png"),
                                            f"the {name} panel closed", window_driver.changed_from(shot, left), env)
        window_driver.close_until_gone(wid, proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
finish(scratch, OUT)
