"""A term renamed in the real window while the vault tool merges a file into
the same vault: each pass's commit holds only its own files.

Run on an X display of 1024 x 768 (tools/own_display.py gives one):
rename_beside_merge_window_test.py <corvane-family> <corvane-vault-tool> <source tree> <output folder>.

A generated vault of 600 persons, a few hundred of whom hold an event of
the vault's own kind "Fair", is committed to git. In the window the
dictionary's shortcut opens Settings at the archive dictionary, the wheel
scrolls down to your own kinds; the kind's pencil is clicked, "Feast" typed
over its name, Return pressed and the question's Confirm clicked. A moment after the confirmation (at a few timings) the
real `corvane-vault-tool import added.ged <vault> --merge` starts beside it;
the file holds three persons the vault lacks. Afterwards git says:
the rename's commit holds every note of the kind and the dictionary and
nothing else; every other commit holds none of those files; the vault holds
the new name in every such note and the three added persons; nothing is
left uncommitted; and the tool printed no multi-line git text.
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import window_driver  # noqa: E402
from window_driver import check, finish  # noqa: E402

PROGRAM, TOOL, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
TITLE = "Corvane Family"
# Where the controls lie in the 1024 x 768 window with the dictionary open
# on its Events tab: a place on the card for the wheel, the pencil of "Fair",
# the first of your own kinds, and the rename row's name field that then
# takes its place.
CARD = (610, 450)
PENCIL = (410, 538)
RENAME_INPUT = (555, 546)
CONFIRM = (146, 611)
PROBE = os.environ.get("RENAME_PROBE") == "1"
# Seconds from the confirmation to the tool's start (RENAME_DELAYS="0.6"
# runs one timing by hand).
DELAYS = [float(d) for d in os.environ.get("RENAME_DELAYS", "0.15 0.6 1.5").split()]
PERSONS = 600
ADDED = ["Zuzanna /Kowalczyk/", "Teodor /Wierzbicki/", "Helena /Zawadzka/"]

scratch, home, env = window_driver.scratch_home("corvane-rename-beside-merge-", OUT)
env.update(GIT_AUTHOR_NAME="T", GIT_AUTHOR_EMAIL="t@example.org", GIT_COMMITTER_NAME="T",
           GIT_COMMITTER_EMAIL="t@example.org")


def run(args, **kw):
    return subprocess.run([str(a) for a in args], env=env, capture_output=True, text=True, **kw)


def git(vault, *args):
    return run(["git", "-C", vault, *args]).stdout


def prepare_base():
    """The generated vault with the kind "Fair" on every other person's
    note, as the tool writes it, committed; the names of those notes."""
    base = os.path.join(scratch, "base")
    assert run([TOOL, "generate", base, PERSONS, 5]).returncode == 0
    persons = os.path.join(base, "Persons")
    for n, name in enumerate(sorted(os.listdir(persons))):
        if n % 2:
            continue
        path = os.path.join(persons, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        head, sep, rest = text.partition("\n---\n")
        event = "- kind: Fair\n  date: '1850'\n"
        if re.search(r"^events:\n", head, re.M):
            head = re.sub(r"^events:\n", "events:\n" + event, head, count=1, flags=re.M)
        else:
            head += "\nevents:\n" + event.rstrip("\n")
        with open(path, "w", encoding="utf-8") as f:
            f.write(head + sep + rest)
    with open(os.path.join(base, "vocab.toml"), "w", encoding="utf-8") as f:
        f.write('attribute_kind = []\nrelation_kind = []\nsource_category = []\n\n[[event_kind]]\nname = "Fair"\n')
    done = run([TOOL, "rewrite", base])
    assert done.returncode == 0, done.stderr
    subprocess.run(["git", "init", "-q", base], check=True, env=env)
    subprocess.run(["git", "-C", base, "add", "-A"], check=True, env=env)
    subprocess.run(["git", "-C", base, "commit", "-qm", "start"], check=True, env=env)
    fair = sorted(git(base, "grep", "-l", "kind: Fair", "--", "Persons").split())
    return base, fair


def added_ged():
    lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"]
    for n, name in enumerate(ADDED, 1):
        lines += [f"0 @X{n}@ INDI", f"1 NAME {name}", "1 SEX " + ("M" if n == 2 else "F"), "1 BIRT",
                  f"2 DATE {1901 + n}"]
    lines.append("0 TRLR")
    path = os.path.join(scratch, "added.ged")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def wheel(wid, at, notches):
    """Turns the wheel down `notches` times with the pointer at `at`."""
    subprocess.run(["xdotool", "mousemove", "--window", str(wid), str(at[0]), str(at[1])], env=env,
                   capture_output=True, timeout=30)
    for _ in range(notches):
        subprocess.run(["xdotool", "click", "5"], env=env, capture_output=True, timeout=30)
        time.sleep(0.03)


def settings_for(vault):
    config = os.path.join(home, ".config", "corvane-family", "config.toml")
    os.makedirs(os.path.dirname(config), exist_ok=True)
    with open(config, "w", encoding="utf-8") as f:
        f.write('update_check = false\ntheme = "light"\n\n[keybindings]\ntoggle_vocabulary = "ctrl+shift+y"\n\n'
                f'[[vaults]]\nid = "v"\nname = "V"\npath = "{vault}"\nmanaged = false\n')


def commits_since_start(vault):
    """(subject, files) of every commit after the first, oldest first."""
    out = []
    for line in git(vault, "log", "--reverse", "--format=%H %s", "HEAD").splitlines()[1:]:
        sha, subject = line.split(" ", 1)
        files = git(vault, "show", "--name-only", "--format=", sha).split("\n")
        out.append((subject, sorted(f for f in files if f)))
    return out


def one_timing(base, fair, ged, delay, index):
    vault = os.path.join(scratch, f"family-{index}")
    shutil.copytree(base, vault, symlinks=True)
    settings_for(vault)
    tag = f"[{delay} s]"
    proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    tool = None
    try:
        ids = window_driver.find_window(TITLE, env)
        if not check(len(ids) > 0, f"{tag} a window titled {TITLE!r} appears"):
            return
        wid = ids[0]
        time.sleep(5)  # the vault loads; the home screen settles
        window_driver.press_keys(wid, "ctrl+shift+y", env)
        time.sleep(2)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-card-{index}.png"), env)
        # The wheel over the card scrolls the built-in kinds away; your own
        # come up below them.
        wheel(wid, CARD, 40)
        time.sleep(1)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-yours-{index}.png"), env)
        window_driver.click(wid, PENCIL, env)
        time.sleep(1)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-row-{index}.png"), env)
        if PROBE:
            return
        window_driver.click(wid, RENAME_INPUT, env)
        window_driver.press_keys(wid, "ctrl+a", env)
        window_driver.type_text(wid, "Feast", env)
        time.sleep(0.5)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-typed-{index}.png"), env)
        window_driver.press_keys(wid, "Return", env)
        time.sleep(1)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-question-{index}.png"), env)
        window_driver.click(wid, CONFIRM, env)
        time.sleep(delay)
        tool = subprocess.Popen([TOOL, "import", ged, vault, "--merge"], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        tool_out, tool_err = tool.communicate(timeout=600)
        # The rename's commit, then a while for any commit the window makes
        # after a change it sees.
        for _ in range(120):
            if any(s.startswith("Kind renamed") for s, _ in commits_since_start(vault)):
                break
            time.sleep(0.5)
        time.sleep(6)
        window_driver.settled(wid, os.path.join(OUT, f"rename-beside-merge-done-{index}.png"), env)
        window_driver.close_until_gone(wid, proc, seconds=120)
        proc.communicate(timeout=120)
    except Exception:
        proc.kill()
        if tool:
            tool.kill()
        raise

    check(tool.returncode == 0, f"{tag} the merge ends with status 0 (got {tool.returncode}: {tool_err.strip()!r})")
    check("Another git process" not in tool_err and "\n\n" not in tool_err,
          f"{tag} the tool prints no git text of many lines ({tool_err!r})")
    own = set(fair) | {"vocab.toml"}
    commits = commits_since_start(vault)
    renames = [files for subject, files in commits if subject.startswith("Kind renamed")]
    check(len(renames) == 1, f"{tag} one commit of the rename ({[s for s, _ in commits]})")
    if renames:
        check(renames[0] == sorted(own), f"{tag} the rename's commit holds exactly the {len(fair)} notes of the kind "
              f"and the dictionary ({len(renames[0])} files; others: {sorted(set(renames[0]) - own)[:5]}; "
              f"missing: {sorted(own - set(renames[0]))[:5]})")
    for subject, files in commits:
        if subject.startswith("Kind renamed"):
            continue
        check(not (set(files) & own), f"{tag} {subject!r} holds none of the rename's files "
              f"({sorted(set(files) & own)[:5]})")
    check(any(not s.startswith("Kind renamed") and files for s, files in commits),
          f"{tag} the merge is committed ({[s for s, _ in commits]})")
    status = git(vault, "status", "--porcelain")
    check(status == "", f"{tag} nothing is left uncommitted ({status[:300]!r})")
    still = git(vault, "grep", "-l", "kind: Fair", "--", "Persons").split()
    renamed = git(vault, "grep", "-l", "kind: Feast", "--", "Persons").split()
    check(not still and sorted(renamed) == fair, f"{tag} every note of the kind holds the new name "
          f"({len(still)} old, {len(renamed)} new of {len(fair)})")
    for name in ADDED:
        given, surname = name.split(" /")[0], name.split("/")[1]
        found = git(vault, "grep", "-l", f"given: {given}", "--", "Persons").split()
        check(any(surname in open(os.path.join(vault, f), encoding="utf-8").read() for f in found),
              f"{tag} {given} {surname} was merged in")


base, fair = prepare_base()
check(200 <= len(fair) <= 400, f"a few hundred notes hold the kind ({len(fair)})")
ged = added_ged()
for index, delay in enumerate(DELAYS[:1] if PROBE else DELAYS):
    one_timing(base, fair, ged, delay, index)
finish(scratch, OUT)
