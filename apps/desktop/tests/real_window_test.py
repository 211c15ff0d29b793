"""The program's real window on a virtual display, from start to exit.

Run on an X display (tools/own_display.py gives one): real_window_test.py <corvane-family> <source tree> <output folder>.
The screenshots stay in the output folder.
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, failures, finish, scratch_home  # noqa: E402

PROGRAM, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
TITLE = "Corvane Family"
START_LINE = "Corvane Family v0.21.0 starting (linux / x86_64)"
REBRAND_LINE = "rebrand: carried over config=true archives=false (archives touched: 0)"
LIGHT, DARK = (0xF6, 0xF1, 0xE7), (0x1C, 0x1A, 0x17)
# The rail's width, and the people panel's search field when the panel is
# 500 wide on the left (window coordinates).
RAIL = 52
PEOPLE_SEARCH = (260, 150)

def run(args, env=None, cwd=None, timeout=120):
    return subprocess.run(args, env=env, cwd=cwd, capture_output=True, text=True, timeout=timeout)


scratch, home, env = scratch_home("corvane-window-", OUT)
vault = os.path.join(scratch, "vault")
backups = os.path.join(scratch, "backups")
data = os.path.join(home, ".config", "corvane-family")
config_file = os.path.join(data, "config.toml")
log_file = os.path.join(data, "logs", "corvane-family.log")


def git(*args):
    return run(["git", *args], env=env, cwd=vault).stdout.strip()


def commits():
    return int(git("rev-list", "--count", "HEAD"))


def edit_a_note(text):
    with open(os.path.join(vault, "Persons", "I1.md"), "a", encoding="utf-8") as f:
        f.write(text)


def config_text():
    with open(config_file, encoding="utf-8") as f:
        return f.read()


def backup_files():
    return sorted(os.listdir(backups)) if os.path.isdir(backups) else []


def windowed_run(shot_name, expected_colour, opened=None):
    """Starts the program, checks the window, keeps a screenshot, waits for
    the vault's switcher (and for `opened()` to hold, a state the open
    writes), closes it: a close while the vault is still opening (seconds
    in a sanitizer's build) would be another run than the one checked."""
    proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ids = window_driver.find_window(TITLE, env)
        if not check(len(ids) > 0, f"a window titled {TITLE!r} appears"):
            proc.kill()
            return proc.communicate()
        window_id = ids[0]
        sizes = window_driver.icon_sizes(window_id, env)
        check(sizes == [(64, 64)], f"_NET_WM_ICON holds one 64 x 64 icon ({sizes})")
        shot = os.path.join(OUT, shot_name)
        # Near the right end of the screen switcher's strip: background on the
        # loading screen and on an open vault, whose buttons start at the left.
        colour = window_driver.screenshot(window_id, shot, lambda c: c == expected_colour, env, at=(-80, 16))
        check(colour == expected_colour, f"{shot_name}: background {colour} is {expected_colour}")
        window_driver.wait_for(window_id, os.path.join(OUT, "open-" + shot_name), "the vault's switcher",
                               window_driver.drawn(window_driver.SWITCHER), env)
        if opened is not None:
            deadline = time.monotonic() + window_driver.WAIT_SECONDS
            while not opened() and time.monotonic() < deadline:
                time.sleep(0.25)
            check(opened(), "the open's work is done before the window is closed")
        window_driver.close_until_gone(window_id, proc, seconds=120)
        out, err = proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise
    check(proc.returncode == 0, f"closing the window ends the run with status 0 (got {proc.returncode}; {err!r})")
    return out, err


def in_window(run_env, what, drive):
    """Starts the program, waits for its window, hands it to `drive` and
    closes it; a window that does not appear fails `what`."""
    proc = subprocess.Popen([PROGRAM], env=run_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        ids = window_driver.find_window(TITLE, run_env)
        if check(len(ids) > 0, what):
            drive(ids[0])
            window_driver.close_until_gone(ids[0], proc, seconds=120)
        else:
            proc.kill()
        proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        raise


# A git copy of the example vault with one uncommitted edit, the former
# product's settings folder naming it, a backup folder, no update check.
shutil.copytree(os.path.join(SOURCE, "examples", "vault"), vault)
for args in (["init", "-q"], ["config", "user.name", "Test"], ["config", "user.email", "test@example.invalid"],
             ["add", "-A"], ["commit", "-q", "-m", "start"]):
    git(*args)
edit_a_note("\nAn edit made before the window opened.\n")
legacy = os.path.join(home, ".config", "ardenyfiles")
os.makedirs(legacy)
with open(os.path.join(legacy, "config.toml"), "w", encoding="utf-8") as f:
    f.write(f'update_check = false\n\n[[vaults]]\nid = "family"\nname = "Family"\npath = "{vault}"\n'
            f'managed = false\n\n[backup]\ndir = "{backups}"\n')
before = commits()

# 1. The first start carries the settings over; closing commits and backs up.
windowed_run("window-light.png", LIGHT,
             opened=lambda: git("log", "-1", "--format=%s") == "Identifier counters and format stamps brought up to date")
with open(log_file, encoding="utf-8") as f:
    log = f.read()
check(START_LINE in log, "the start line is logged")
check(REBRAND_LINE in log, "the carried-over settings are logged")
# Opening stamps counters.toml with the current format, committed on its own
# before the edit's autosave: the work tree is clean afterwards.
check(commits() == before + 2 and git("log", "-2", "--format=%s").splitlines()
      == ["Autosave on exit (1.0.1)", "Identifier counters and format stamps brought up to date"],
      "the open's stamp, then one autosave commit with 1.0.1")
check(git("status", "--porcelain") == "", "the edit is committed, and the stamp")
config = config_text()
check('snapshot_version = "1.0.1"' in config, "snapshot_version = \"1.0.1\" stored")
copies = backup_files()
check(len(copies) == 1 and re.fullmatch(r"family-\d+\.zip", copies[0] or "") is not None,
      f"one backup copy family-<seconds>.zip ({copies})")
stamp = re.search(r"last_backup_at = (\d+)", config)
check(stamp is not None and copies and copies[0] == f"family-{stamp.group(1)}.zip",
      "last_backup_at is the copy's time stamp")

# 2. Nothing changed, dark theme: no commit, no backup.
text = config_text()
with open(config_file, "w", encoding="utf-8") as f:
    f.write('theme = "dark"\n' + text)
windowed_run("window-dark.png", DARK)
check(commits() == before + 2, "a run with nothing changed commits nothing")
check(backup_files() == copies, "a run with nothing changed writes no backup")

# The window carries its title from the moment it is mapped (a tool that
# watches for the mapping recognises it by name).
try:
    window_driver.time_to_mapped(PROGRAM, TITLE, timeout=30.0, env=env)
    titled = True
except RuntimeError:
    titled = False
check(titled, f"the window is mapped already titled {TITLE!r}")
check(commits() == before + 2, "a run with nothing changed commits nothing")

# 3. No display: status 1 with "Error: ", and the shut-down still runs.
edit_a_note("\nAn edit for the run without a display.\n")
no_display = {k: v for k, v in env.items() if k != "DISPLAY"}
headless = run([PROGRAM], env=no_display)
check(headless.returncode == 1, f"without a display the status is 1 (got {headless.returncode})")
check(headless.stderr.startswith("Error: "), f"stderr begins with 'Error: ' ({headless.stderr!r})")
check(git("log", "-1", "--format=%s") == "Autosave on exit (1.0.2)", "the shut-down ran: autosave 1.0.2")

# 4. std::terminate on the main thread: status 101, a crash file, the PANIC line.
edit_a_note("\nAn edit left for the next run.\n")
crash_env = dict(env, CORVANE_FAMILY_TEST_TERMINATE="1")
crashed = run([PROGRAM], env=crash_env)
check(crashed.returncode == 101, f"std::terminate ends with status 101 (got {crashed.returncode})")
logs = os.listdir(os.path.join(data, "logs"))
check(any(re.fullmatch(r"crash-\d+(_\d+)?\.log", name) for name in logs), f"a crash file is written ({logs})")
with open(log_file, encoding="utf-8") as f:
    check("[ERROR] PANIC at " in f.read(), "the PANIC line is logged")
check("terminate requested by the test switch" in crashed.stderr, "the panic is printed on stderr")
check(git("status", "--porcelain", "--", "Persons") != "", "no shut-down after a panic")

# 6. Driven by real input, in the dark theme on a small vault of its own:
# Ctrl+P and "kr" find Kröger and Enter opens him; Ctrl+B opens the people
# panel in the inspector's place (340 wide), whose grip dragged 160 px to the
# right widens it; its search takes typing.
input_home = os.path.join(scratch, "input-home")
input_data = os.path.join(input_home, ".config", "corvane-family")
input_vault = os.path.join(scratch, "input-vault")
os.makedirs(input_data)
os.makedirs(os.path.join(input_vault, "Persons"))
for n, (given, surname) in enumerate([("Karl", "Kröger"), ("Anna", "Nowak"), ("Jan", "Lis"), ("Ewa", "Wrona")], 1):
    with open(os.path.join(input_vault, "Persons", f"I{n}.md"), "w", encoding="utf-8") as f:
        f.write(f"---\ntype: person\ngedcom_id: '@I{n}@'\ngiven: {given}\nsurname: {surname}\n---\n")
input_config = os.path.join(input_data, "config.toml")
with open(input_config, "w", encoding="utf-8") as f:
    f.write(f'theme = "dark"\nupdate_check = false\nautocommit = false\n\n[[vaults]]\nid = "k"\nname = "Kröger"\n'
            f'path = "{input_vault}"\nmanaged = false\n')
input_env = dict(env, HOME=input_home)


def drive_input(wid):
    window_driver.screenshot(wid, os.path.join(OUT, "window-input-start.png"), lambda c: c == DARK, input_env,
                             at=(-80, 16))
    time.sleep(2.0)
    window_driver.press_keys(wid, "ctrl+p", input_env)
    time.sleep(0.8)
    window_driver.type_text(wid, "kr", input_env)
    time.sleep(0.8)
    window_driver.screenshot(wid, os.path.join(OUT, "window-quick-find.png"), lambda c: True, input_env)
    window_driver.press_keys(wid, "Return", input_env)
    time.sleep(1.0)
    window_driver.screenshot(wid, os.path.join(OUT, "window-quick-find-opened.png"), lambda c: True, input_env)
    window_driver.press_keys(wid, "ctrl+b", input_env)
    time.sleep(1.0)
    window_driver.screenshot(wid, os.path.join(OUT, "window-people.png"), lambda c: True, input_env)
    # The grip: right of the rail and the 340-wide card, 10 wide.
    window_driver.drag(wid, (RAIL + 340 + 5, 500), (160, 0), env=input_env)
    time.sleep(0.8)
    window_driver.screenshot(wid, os.path.join(OUT, "window-panel-dragged.png"), lambda c: True, input_env)
    window_driver.click(wid, PEOPLE_SEARCH, input_env)
    time.sleep(0.3)
    window_driver.type_text(wid, "now", input_env)
    time.sleep(0.8)
    window_driver.screenshot(wid, os.path.join(OUT, "window-people-search.png"), lambda c: True, input_env)


in_window(input_env, "the window appears for the input run", drive_input)
with open(input_config, encoding="utf-8") as f:
    config = f.read()
opened = re.search(r'last_person = "([^"]*)"', config)
check(opened is not None and opened.group(1) == "@I1@", f"Enter opened Kröger ({opened.group(0) if opened else None})")
people = re.search(r'kind = "people"\nright = (?:true|false)\nvisible = (?:true|false)\nwidth = ([0-9.]+)', config)
width = float(people.group(1)) if people else 0.0
check(width >= 340 + 140, f"the dragged grip widened the people panel and the width was saved ({width})")
with open(os.path.join(input_data, "logs", "corvane-family.log"), encoding="utf-8") as f:
    log = f.read()
check("unhandled message: SearchChanged" not in log, "the people search's typing is handled")

# 7. The vault's folder deleted while open: the window says so and goes back
# to the picker (the small vault of step 6, which is used no more).
def delete_the_vault(wid):
    time.sleep(2.0)
    shutil.rmtree(input_vault)
    time.sleep(2.0)
    window_driver.screenshot(wid, os.path.join(OUT, "window-vault-gone.png"), lambda c: True, input_env)


in_window(input_env, "the window appears for the deleted vault", delete_the_vault)
with open(os.path.join(input_data, "logs", "corvane-family.log"), encoding="utf-8") as f:
    log = f.read()
check(f"the vault folder {input_vault} is gone; the vault is closed" in log, "a deleted vault folder closes the vault")
check(f"The archive folder {input_vault} is gone" in log, "and the window says so")
check("soft vault reload failed" not in log, "without a failed save")

# 5. Without a vault: the picker fills the window. A fresh home whose
# settings name no vault; the window shows the paper background with the
# picker's texts and buttons drawn on it, and opens nothing.
picker_home = os.path.join(scratch, "picker-home")
picker_data = os.path.join(picker_home, ".config", "corvane-family")
os.makedirs(picker_data)
with open(os.path.join(picker_data, "config.toml"), "w", encoding="utf-8") as f:
    f.write("update_check = false\n")
picker_env = dict(env, HOME=picker_home)


def drawn_fraction(png, background):
    """The share of pixels in the window's middle third that differ from the background."""
    raw = subprocess.run(["/usr/bin/convert", png, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", raw)
    width, height = int(header.group(1)), int(header.group(2))
    body = raw[header.end():]
    differing = total = 0
    for y in range(height // 3, 2 * height // 3, 4):
        for x in range(width // 3, 2 * width // 3, 4):
            at = (y * width + x) * 3
            total += 1
            if tuple(body[at:at + 3]) != background:
                differing += 1
    return differing / max(total, 1)


def look_at_picker(window_id):
    shot = os.path.join(OUT, "window-picker.png")
    colour = window_driver.screenshot(window_id, shot, lambda c: c == LIGHT, picker_env)
    check(colour == LIGHT, f"window-picker.png: background {colour} is {LIGHT}")
    share = drawn_fraction(shot, LIGHT) if os.path.exists(shot) else 0.0
    check(share > 0.02, f"the picker draws its texts and buttons in the middle ({share:.3f})")


in_window(picker_env, "without a vault a window appears", look_at_picker)
with open(os.path.join(picker_data, "config.toml"), encoding="utf-8") as f:
    check("[[vaults]]" not in f.read(), "the picker opened and listed no vault")

finish(scratch, OUT)
