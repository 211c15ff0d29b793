"""A save of a note the user made read-only, in the program's real window.

Run on an X display (tools/own_display.py gives one):
read_only_note_window_test.py <corvane-family> <source tree> <output folder>.
On a scratch git copy of examples/vault, Persons/I1.md is made read-only.
The edit form of Wojciech Wrona gets a new given name and the Save shortcut
is pressed twice: each save is refused, the note keeps its bytes, its file
(the same inode) and its mode, and the history gains no "Saved: …". The
screenshots stay in the output folder.
"""
import os
import stat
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

scratch, home, env, family, config = window_driver.example_vault_home("corvane-read-only-window-", SOURCE, OUT,
                                                                     last_person="@I1@")
git = window_driver.commit_vault(family, env)
note = os.path.join(family, "Persons", "I1.md")
os.chmod(note, 0o444)
before = os.stat(note)
before_bytes = window_driver.file_bytes(note)


def shot(name):
    path = os.path.join(OUT, name)
    window_driver.screenshot(ids[0], path, lambda c: c is not None, env, tries=5)
    return path


def history():
    out = subprocess.run(git + ["log", "--format=%s"], capture_output=True, text=True, env=env)
    return out.stdout.splitlines()


def untouched(when):
    now = os.stat(note)
    check(now.st_ino == before.st_ino, f"{when}: the note is the same file (inode {before.st_ino}, now {now.st_ino})")
    check(stat.S_IMODE(now.st_mode) == 0o444,
          f"{when}: the note keeps its mode 444 (now {stat.S_IMODE(now.st_mode):o})")
    check(window_driver.file_bytes(note) == before_bytes, f"{when}: the note keeps its bytes")
    check(not any(s.startswith("Saved: ") for s in history()), f"{when}: the history gains no save ({history()[:3]})")


proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        details = window_driver.open_personal_details(ids[0], os.path.join(OUT, "read-only-note-"), env)
        window_driver.click(ids[0], GIVEN_NAME_INPUT, env)
        window_driver.press_keys(ids[0], "End", env)
        window_driver.type_text(ids[0], "o", env)
        window_driver.typed(ids[0], details, os.path.join(OUT, "read-only-note-typed.png"), env)
        for attempt in ("first", "second"):
            window_driver.press_keys(ids[0], "ctrl+s", env)
            # The refusal is told at once; a save would be on disk and in the
            # history within seconds.
            time.sleep(6)
            shot(f"read-only-{attempt}-save.png")
            untouched(f"after the {attempt} Ctrl+S")
        window_driver.close_until_gone(ids[0], proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
finish(scratch, OUT)
