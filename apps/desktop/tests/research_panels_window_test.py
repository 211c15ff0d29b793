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
import time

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
        time.sleep(4)  # the vault loads; the home screen settles
        home_shot = os.path.join(OUT, "panels-home.png")
        window_driver.screenshot(wid, home_shot, lambda c: c is not None, env)
        for chord, name in (("ctrl+e", "sources"), ("ctrl+g", "research"), ("ctrl+k", "anniversaries")):
            window_driver.press_keys(wid, chord, env)
            time.sleep(2)  # the panel slides open
            shot = os.path.join(OUT, f"panel-{name}.png")
            window_driver.screenshot(wid, shot, lambda c: c is not None, env)
            check(file_bytes(shot) != file_bytes(home_shot), f"{chord} opens the {name} panel (the window changes)")
            if name == "research":
                # "+ Add question", the panel's first button at the top of the
                # left panel (the panel's layout at the window's first size).
                window_driver.click(wid, (230, 68), env)
                time.sleep(2)
                editor = os.path.join(OUT, "panel-research-editor.png")
                window_driver.screenshot(wid, editor, lambda c: c is not None, env)
                check(file_bytes(editor) != file_bytes(shot), "+ Add question opens the question editor")
                window_driver.press_keys(wid, "Escape", env)
                time.sleep(1)
            window_driver.press_keys(wid, chord, env)
            time.sleep(2)
        window_driver.close_until_gone(wid, proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
finish(scratch, OUT)
