"""The program's own files inside a vault, as a copy of the vault may carry
them: the pass lock, the pass journals and counters.toml as a link to a
file outside the vault, a pipe or a folder, a folder of notes as a link to
a folder outside, and the files git reads
(`.gitignore`, a notes folder's `.gitignore`, `.git/info/exclude`) as
pipes. Each writing command of the real tool runs on a git copy of
examples/vault:

- at a lock, journal, counters file or folder of ours that is not what it
  should be, it refuses, naming it, and leaves it and every note as they
  were;
- nothing outside the vault is written, and no command waits on a pipe;
- a journal made by hand, marks and all, is never acted on.

    python3 own_files_check.py <vault-tool> <source tree> <scratch folder>
"""
import hashlib
import os
import shutil
import stat
import subprocess
import sys

tool, source, work = sys.argv[1:4]
failures = []
GIT = ["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
ENV = {**os.environ, "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1", "HOME": work}
NET = ".corvane-family-backup"


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(args, cwd=None, timeout=20):
    try:
        return subprocess.run(args, capture_output=True, env=ENV, cwd=cwd, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def files_of(root):
    """Every file below root outside .git by its path, with a hash of its bytes."""
    out = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != ".git"]
        for name in files:
            path = os.path.join(folder, name)
            if not stat.S_ISREG(os.lstat(path).st_mode):
                continue
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = hashlib.sha1(f.read()).hexdigest()
    return out


def kind_of(path):
    if not os.path.lexists(path):
        return "gone"
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return "dirlink" if os.path.isdir(path) else "link"
    if stat.S_ISFIFO(mode):
        return "pipe"
    if stat.S_ISDIR(mode):
        return "folder"
    return "file"


def plant(path, kind, outside):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind == "link":
        os.symlink(os.path.join(outside, "victim.txt"), path)
    elif kind == "dirlink":
        os.makedirs(os.path.join(outside, "notes"))
        os.symlink(os.path.join(outside, "notes"), path)
    elif kind == "pipe":
        os.mkfifo(path)
    elif kind == "folder":
        os.makedirs(path)
        with open(os.path.join(path, "someone's.txt"), "w") as f:
            f.write("theirs")


os.makedirs(work, exist_ok=True)
base = os.path.join(work, "base")
if os.path.exists(base):
    shutil.rmtree(base)
shutil.copytree(os.path.join(source, "examples", "vault"), base)
run(["git", "init", "-q", base])
run(GIT + ["-C", base, "add", "-A"])
run(GIT + ["-C", base, "commit", "-qm", "start"])
own_ged = os.path.join(work, "own.ged")
made = run([tool, "export", base, own_ged, "--keep-living"], timeout=120)
check(made is not None and made.returncode == 0, "the vault's own export is written")

COMMANDS = {
    "rewrite": lambda v: [tool, "rewrite", v],
    "import --merge": lambda v: [tool, "import", own_ged, v, "--merge"],
    "import --replace": lambda v: [tool, "import", own_ged, v, "--replace"],
    "merge-duplicate": lambda v: [tool, "merge-duplicate", v, "I5", "I7"],
    "queries-resave": lambda v: [tool, "queries-resave", v],
}

# Ours: refused, named, left as they are.
OURS = [
    (NET + "/pass-journal.lock", "link"),
    (NET + "/pass-journal.lock", "pipe"),
    (NET + "/pass-journal.lock", "folder"),
    (NET + "/pass-journal", "link"),
    (NET + "/pass-journal", "pipe"),
    (NET + "/pass-journal", "folder"),
    (".corvane-backup/pass-journal", "link"),
    (".corvane-backup/pass-journal", "pipe"),
    (".corvane-backup/pass-journal", "folder"),
    (NET, "link"),
    (NET, "pipe"),
    ("counters.toml", "link"),
    ("counters.toml", "pipe"),
    ("counters.toml", "folder"),
    ("Persons", "dirlink"),
    ("Places", "link"),
]
# What git reads: no command waits on it.
GIT_READS = [".gitignore", "Persons/.gitignore", ".git/info/exclude"]

n = 0
for rel, kind in OURS + [(rel, "pipe") for rel in GIT_READS]:
    for command, args in COMMANDS.items():
        n += 1
        case = os.path.join(work, f"case{n}")
        if os.path.exists(case):
            shutil.rmtree(case)
        outside = os.path.join(case, "outside")
        os.makedirs(outside)
        with open(os.path.join(outside, "victim.txt"), "w") as f:
            f.write("keep me")
        vault = os.path.join(case, "vault")
        shutil.copytree(base, vault, symlinks=True)
        at = os.path.join(vault, rel)
        if os.path.isdir(at) and not os.path.islink(at):
            shutil.rmtree(at)
        elif os.path.lexists(at):
            os.remove(at)
        plant(at, kind, outside)
        before = files_of(vault)
        what = f"{command} with {rel} as a {kind}"
        done = run(args(vault))
        check(done is not None, f"{what}: ends (waits on nothing)")
        check(files_of(outside) == {"victim.txt": hashlib.sha1(b"keep me").hexdigest()},
              f"{what}: nothing outside the vault is written")
        if done is None:
            continue
        said = done.stderr.decode("utf-8", "replace") + done.stdout.decode("utf-8", "replace")
        if (rel, kind) in OURS:
            check(done.returncode == 1, f"{what}: refused (exit {done.returncode}: {said.strip()[:160]})")
            check(os.path.basename(rel) in said, f"{what}: the message names it")
            check(kind_of(at) == kind, f"{what}: it is left as it was ({kind_of(at)})")
            check(files_of(vault) == before, f"{what}: every file in the vault keeps its bytes")
        else:
            check(done.returncode in (0, 1, 3), f"{what}: a result (exit {done.returncode})")
            if done.returncode == 3:
                check("pipe" in said, f"{what}: the history's warning says why ({said.strip()[:160]})")
            check(kind_of(at) == "pipe", f"{what}: the pipe stays")

# A journal made by hand, in the form the program writes, with every mark a
# pass of the program leaves (the lock held, the moment its process
# started): the program did not write it, so no command acts on it. Undone,
# it would remove the note nobody has committed yet; completed, it would
# commit under its message.
for finished in ("0", "1"):
    for command, args in COMMANDS.items():
        n += 1
        case = os.path.join(work, f"case{n}")
        if os.path.exists(case):
            shutil.rmtree(case)
        vault = os.path.join(case, "vault")
        shutil.copytree(base, vault, symlinks=True)
        os.makedirs(os.path.join(vault, NET))
        with open(os.path.join(vault, NET, "pass-journal"), "w") as f:
            f.write("corvane pass journal 1\npass\tmerge\npid\t999999\nentry\t\nfinished\t" + finished +
                    "\ncommit\tTaken over\nlocked\t1\nstarted\t0/1\nwatched\tPersons\nend\n")
        with open(os.path.join(vault, "Persons", "I99.md"), "w") as f:
            f.write("---\ntype: person\ngiven: Nobody\nsex: female\ngedcom_id: '@I99@'\n---\nWritten and not committed yet.\n")
        head = run(["git", "-C", vault, "rev-parse", "HEAD"]).stdout
        what = f"{command} with a hand-made journal (finished {finished})"
        done = run(args(vault))
        check(done is not None, f"{what}: ends")
        if done is None:
            continue
        said = done.stderr.decode("utf-8", "replace") + done.stdout.decode("utf-8", "replace")
        check(os.path.exists(os.path.join(vault, "Persons", "I99.md")), f"{what}: the uncommitted note stays")
        messages = run(["git", "-C", vault, "log", "--format=%s", head.decode().strip() + "..HEAD"]).stdout.decode()
        check("Taken over" not in messages, f"{what}: nothing is committed under its message")
        check("not written by" in said, f"{what}: it is said to be none of the program's ({said.strip()[:160]})")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
