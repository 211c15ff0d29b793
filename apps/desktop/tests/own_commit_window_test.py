"""The window's automatic commit after a save, beside an outside editor.

Run on an X display (tools/own_display.py gives one):
own_commit_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch git copy of examples/vault open in the window, an outside
editor adds a line to Persons/I30.md and leaves it uncommitted. Then
Wojciech Wrona's nickname is typed in the edit form and saved with the
Save shortcut: the commit "Saved: …" holds Persons/I1.md and not the
outside change, which stays uncommitted in the working tree.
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
NICKNAME_INPUT = (221, 513)

scratch, home, env, family, config = window_driver.example_vault_home("corvane-own-commit-window-", SOURCE, OUT,
                                                                     last_person="@I1@")
git = window_driver.commit_vault(family, env)
note = os.path.join(family, "Persons", "I1.md")
outside = os.path.join(family, "Persons", "I30.md")


def shot(name):
    path = os.path.join(OUT, name)
    window_driver.screenshot(ids[0], path, lambda c: c is not None, env, tries=5)
    return path


def git_out(*args):
    return subprocess.run(git + list(args), capture_output=True, text=True, env=env).stdout


proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        # The outside edit comes once the vault is open, and is seen.
        window_driver.wait_for(ids[0], os.path.join(OUT, "own-commit-open.png"), "the inspector's person page",
                               window_driver.drawn(window_driver.box_around(window_driver.PERSON_EDIT, 18, 8)), env)
        with open(outside, "a", encoding="utf-8") as f:
            f.write("\nA line the outside editor added.\n")
        time.sleep(3)
        details = window_driver.open_personal_details(ids[0], os.path.join(OUT, "own-commit-"), env)
        window_driver.click(ids[0], NICKNAME_INPUT, env)
        window_driver.type_text(ids[0], "Wojtek", env)
        window_driver.typed(ids[0], details, os.path.join(OUT, "own-commit-typed.png"), env)
        window_driver.press_keys(ids[0], "ctrl+s", env)
        saved = False
        for _ in range(60):
            time.sleep(0.5)
            if git_out("log", "-1", "--format=%s").startswith("Saved: "):
                saved = True
                break
        shot("own-commit-saved.png")
        check(saved, f"the save is committed ({git_out('log', '--format=%s').splitlines()[:3]})")
        committed = git_out("show", "--name-only", "--format=", "HEAD").split()
        check("Persons/I1.md" in committed, f"the commit holds the saved note ({committed})")
        check("Persons/I30.md" not in committed, f"the commit leaves the outside change out ({committed})")
        status = git_out("status", "--porcelain")
        check(" M Persons/I30.md" in status, f"the outside change stays uncommitted ({status!r})")
        window_driver.close_until_gone(ids[0], proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
finish(scratch, OUT)
