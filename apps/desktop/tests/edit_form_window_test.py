"""The person edit form in the program's real window on a virtual display.

Run on an X display (tools/own_display.py gives one): edit_form_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch git copy of examples/vault whose settings name @I1@ as the last
person, the inspector shows Wojciech Wrona at start. Pressing Edit opens the
edit form with every section collapsed; opening Personal details and typing
in Given name marks the field; the Save shortcut writes the name into the
note and the history gains "Saved: …". The screenshots stay in the output
folder.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
# Where the controls lie in the 1024 x 768 window, the inspector open on the left.
GIVEN_NAME_INPUT = (330, 328)

scratch, home, env, family, config = window_driver.example_vault_home("corvane-edit-form-window-", SOURCE, OUT,
                                                                     last_person="@I1@")
git = window_driver.commit_vault(family, env)
note = os.path.join(family, "Persons", "I1.md")


def shot(name):
    path = os.path.join(OUT, name)
    window_driver.screenshot(ids[0], path, lambda c: c is not None, env, tries=5)
    return path


def history():
    out = subprocess.run(git + ["log", "--format=%s"], capture_output=True, text=True, env=env)
    return out.stdout.splitlines()


proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        details = window_driver.open_personal_details(ids[0], os.path.join(OUT, "edit-form-"), env)
        window_driver.click(ids[0], GIVEN_NAME_INPUT, env)
        window_driver.press_keys(ids[0], "End", env)
        window_driver.type_text(ids[0], "o", env)
        window_driver.typed(ids[0], details, os.path.join(OUT, "edit-form-typed.png"), env)
        window_driver.press_keys(ids[0], "ctrl+s", env)
        saved = False
        for _ in range(60):
            time.sleep(0.5)
            with open(note, encoding="utf-8") as f:
                saved = "given: Wojciecho\n" in f.read()
            if saved and any(s.startswith("Saved: ") for s in history()):
                break
        shot("edit-form-saved.png")
        check(saved, "the Save shortcut writes the typed name into the note")
        check(any(s.startswith("Saved: Wojciecho") for s in history()),
              f"the history gains \"Saved: …\" ({history()[:3]})")
        window_driver.close_until_gone(ids[0], proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
check(proc.returncode == 0, f"the window closes with status 0 (got {proc.returncode})")

finish(scratch, OUT)
