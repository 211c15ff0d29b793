"""The Registry and the health panel in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): registry_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch copy of examples/vault, Ctrl+Q opens the health panel and Ctrl+8
the Registry; each changes what the window shows. The screenshots stay in the
output folder (registry-health.png, registry-screen.png) for a person to read
"Data consistency" and the Registry's rows (scrolled to by the wheel).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, failures, finish, example_vault_home, file_bytes  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
scratch, home, env, vault, config = example_vault_home("corvane-registry-window-", SOURCE, OUT)



proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        wid = ids[0]
        # The vault loads (seconds in a sanitizer's build); each key then
        # waits until what it opened has come and stands still.
        home_shot = window_driver.wait_for(wid, os.path.join(OUT, "registry-home.png"), "the switcher",
                                           window_driver.drawn(window_driver.SWITCHER), env)
        window_driver.press_keys(wid, "ctrl+q", env)
        # The audit runs as the panel opens.
        health_shot = window_driver.wait_for(wid, os.path.join(OUT, "registry-health.png"), "the health panel",
                                             window_driver.changed_from(home_shot), env)
        check(file_bytes(health_shot) != file_bytes(home_shot), "Ctrl+Q changes the window (the health panel)")
        window_driver.press_keys(wid, "ctrl+8", env)
        window_driver.wait_for(wid, os.path.join(OUT, "registry-opened.png"), "the Registry",
                               window_driver.changed_from(health_shot), env)
        # The wheel over the pane brings the results table into view.
        subprocess.run(["xdotool", "mousemove", "--window", str(wid), "680", "500"], env=env, capture_output=True,
                       timeout=30)
        for _ in range(12):
            subprocess.run(["xdotool", "click", "5"], env=env, capture_output=True, timeout=30)
            time.sleep(0.1)
        registry_shot = window_driver.settled(wid, os.path.join(OUT, "registry-screen.png"), env)
        check(file_bytes(registry_shot) != file_bytes(health_shot), "Ctrl+8 changes the window (the Registry)")
        window_driver.close_until_gone(wid, proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")
finish(scratch, OUT)
