"""A save in an archive on a read-only disk, in the program's real window.

Run on an X display (tools/own_display.py gives one):
read_only_archive_window_test.py <corvane-family> <source tree> <output folder>.
The tests run as root, whom a file's mode does not stop, so the scratch git
copy of examples/vault is made read-only the way a read-only disk is: the
program runs in a user and mount namespace of its own, where the vault's
folder is bound over itself read-only. Without such a namespace the script
exits 77 (skipped). The edit form of Wojciech Wrona gets a new given name
and the Save shortcut is pressed: the status line names him and says in
words that the archive cannot be written; the note keeps its bytes and the
history gains nothing. The screenshot stays in the output folder.
"""
import os
import shutil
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
SKIPPED = 77

scratch, home, env, family, config = window_driver.example_vault_home("corvane-read-only-archive-", SOURCE, OUT,
                                                                     last_person="@I1@")
git = window_driver.commit_vault(family, env)
note = os.path.join(family, "Persons", "I1.md")
before_bytes = window_driver.file_bytes(note)
log_file = os.path.join(home, ".config", "corvane-family", "logs", "corvane-family.log")

# The folder bound over itself read-only, then the program in its place.
READ_ONLY = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"'
probe = subprocess.run(["unshare", "-rm", "sh", "-c", READ_ONLY, "sh", family, "touch",
                        os.path.join(family, "probe")], capture_output=True, text=True, env=env)
if probe.returncode == 0 or "Read-only file system" not in probe.stderr:
    print(f"no user namespace to mount the vault read-only in ({probe.stderr.strip()!r}); skipped")
    shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(SKIPPED)


def history():
    out = subprocess.run(git + ["log", "--format=%s"], capture_output=True, text=True, env=env)
    return out.stdout.splitlines()


def error_lines():
    try:
        with open(log_file, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if "[ERROR]" in line]
    except OSError:
        return []


proc = subprocess.Popen(["unshare", "-rm", "sh", "-c", READ_ONLY, "sh", family, PROGRAM], env=env,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    ids = window_driver.find_window(TITLE, env)
    if check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
        details = window_driver.open_personal_details(ids[0], os.path.join(OUT, "read-only-archive-"), env)
        window_driver.click(ids[0], GIVEN_NAME_INPUT, env)
        window_driver.press_keys(ids[0], "End", env)
        window_driver.type_text(ids[0], "o", env)
        window_driver.typed(ids[0], details, os.path.join(OUT, "read-only-archive-typed.png"), env)
        errors_before = len(error_lines())
        window_driver.press_keys(ids[0], "ctrl+s", env)
        said = []
        for _ in range(40):
            time.sleep(0.5)
            said = error_lines()[errors_before:]
            if said:
                break
        window_driver.screenshot(ids[0], os.path.join(OUT, "read-only-archive-save.png"), lambda c: c is not None,
                                 env, tries=5)
        text = " ".join(said)
        check(len(said) > 0, "the refused save is told")
        check("Wojciech" in text, f"the line names the person ({text!r})")
        check("cannot be written" in text and "read-only" in text,
              f"the line says in words that the archive cannot be written ({text!r})")
        for raw in ("@I1@", "pass journal", "Read-only file system", "IO error"):
            check(raw not in text, f"the line holds no {raw!r} ({text!r})")
        check(window_driver.file_bytes(note) == before_bytes, "the note keeps its bytes")
        check(not any(s.startswith("Saved: ") for s in history()), f"the history gains no save ({history()[:3]})")
        window_driver.close_until_gone(ids[0], proc, seconds=120)
    proc.communicate(timeout=120)
except Exception:
    proc.kill()
    raise
finish(scratch, OUT)
