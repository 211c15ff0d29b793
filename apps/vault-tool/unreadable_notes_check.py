"""Passes over a vault holding notes the program cannot read, through the
real tools on git copies of examples/vault: Persons/I10.md with a YAML typo
(`sex: [male`) and Persons/I18.md with a Latin-1 byte appended.

`corvane-vault-tool rewrite`, an import merging the vault's own export and
one merging a file of one unrelated person each refuse, naming the note
that cannot be read, and leave every note as it was: no note changes, none
is set aside as `.bad`, and no person is added.

    python3 unreadable_notes_check.py <vault-tool> <source tree> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

tool, source, work = sys.argv[1:4]
failures = []
GIT = ["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
ENV = {**os.environ, "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1", "HOME": work}

ONE_PERSON = """0 HEAD
1 GEDC
2 VERS 5.5.1
1 CHAR UTF-8
0 @X1@ INDI
1 NAME Zenon /Nowicki/
1 SEX M
1 BIRT
2 DATE 1901
0 TRLR
"""


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*args):
    return subprocess.run(list(args), capture_output=True, env=ENV)


def notes(vault):
    """Every file outside .git by its path, with its bytes."""
    out = {}
    for folder, dirs, files in os.walk(vault):
        dirs[:] = [d for d in dirs if d != ".git"]
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, vault)] = f.read()
    return out


def damaged_vault(name):
    vault = os.path.join(work, name)
    shutil.copytree(os.path.join(source, "examples", "vault"), vault)
    run("git", "init", "-q", vault)
    run(*GIT, "-C", vault, "add", "-A")
    run(*GIT, "-C", vault, "commit", "-qm", "start")
    return vault


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
own = os.path.join(work, "own.ged")
done = run(tool, "export", damaged_vault("exporting"), own)
check(done.returncode == 0 and os.path.exists(own), f"the example vault exports ({done.stderr.decode()})")
one = os.path.join(work, "one.ged")
with open(one, "w", encoding="utf-8") as f:
    f.write(ONE_PERSON)

passes = [
    ("rewrite", lambda v: [tool, "rewrite", v]),
    ("a merge of the vault's own export", lambda v: [tool, "import", own, v, "--merge"]),
    ("a merge of one unrelated person", lambda v: [tool, "import", one, v, "--merge"]),
]
damages = [
    ("a YAML typo", "I10.md", lambda b: b.replace(b"\nsex: male\n", b"\nsex: [male\n")),
    ("a byte that is not UTF-8", "I18.md", lambda b: b + b"caf\xe9\n"),
]
for what, command in passes:
    for damage, note, spoil in damages:
        vault = damaged_vault(f"{len(os.listdir(work))}")
        path = os.path.join(vault, "Persons", note)
        with open(path, "rb") as f:
            spoilt = spoil(f.read())
        with open(path, "wb") as f:
            f.write(spoilt)
        # The first load stamps counters.toml; what a pass must keep is the notes.
        run(tool, "audit", vault)
        before = notes(vault)
        done = run(*command(vault))
        after = notes(vault)
        said = done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
        where = f"{what}, {damage} in {note}"
        check(done.returncode == 1, f"{where}: refused (exit {done.returncode}: {said.strip()!r})")
        check(f"Persons/{note}" in said, f"{where}: the message names the note ({said.strip()!r})")
        set_aside = [p for p in after if ".bad" in p]
        check(not set_aside, f"{where}: nothing is set aside ({set_aside})")
        added = sorted(set(after) - set(before))
        check(not [p for p in added if p.endswith(".md")], f"{where}: no note is added ({added})")
        changed = sorted(p for p in before if p.endswith(".md") and after.get(p) != before[p])
        check(not changed, f"{where}: every note keeps its bytes (changed: {changed})")

if failures:
    print(f"{len(failures)} check(s) failed; scratch folder kept: {work}")
    sys.exit(1)
shutil.rmtree(work)
print("all checks passed")
