"""Hand-made notes through passes that rename them, with the real tool on
git copies of examples/vault: a research note made by hand in a folder of
its own (Research/Old/Deep.md) and a source note made by hand
(Sources/Mine.md), linked from a person's note in every form: by name, by
path, by path with ".md", with and without a shown text, and the source as
a front-matter citation '[[Sources/Mine|My book]]'.

After an import merging the vault's own export, and after merge-duplicate,
the research note is still in Research/Old (renamed there, if at all),
Research/Old is not left empty, and every link of the person's note leads
to a note that is there, the citation included.

    python3 hand_note_rename_check.py <vault-tool> <source tree> <scratch folder>
"""
import os
import re
import shutil
import subprocess
import sys

tool, source, work = sys.argv[1:4]
failures = []
GIT = ["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid"]
ENV = {**os.environ, "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1", "HOME": work}
DEEP = "---\ntype: research\ntitle: Deep question\nquestion: Where did they go?\nstatus: open\n---\n\nOld notes.\n"
MINE = "---\ntype: source\ntitle: My book\n---\n\nA book of my own.\n"
LINKS = ("\nLinks: [[Research/Old/Deep]], [[Research/Old/Deep|the deep one]], [[Research/Old/Deep.md]], "
         "[[Deep]], [[Sources/Mine]], [[Sources/Mine.md|the book]], [[Mine]].\n")


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*args):
    return subprocess.run(list(args), capture_output=True, env=ENV)


def fresh_vault(name):
    vault = os.path.join(work, name)
    shutil.copytree(os.path.join(source, "examples", "vault"), vault)
    os.makedirs(os.path.join(vault, "Research", "Old"))
    with open(os.path.join(vault, "Research", "Old", "Deep.md"), "w", encoding="utf-8") as f:
        f.write(DEEP)
    with open(os.path.join(vault, "Sources", "Mine.md"), "w", encoding="utf-8") as f:
        f.write(MINE)
    person = os.path.join(vault, "Persons", "I5.md")
    with open(person, encoding="utf-8") as f:
        text = f.read()
    # The source cited in the front matter by its path, with its title shown.
    text = text.replace("\nborn_sources:\n", "\nborn_sources:\n- source: '[[Sources/Mine|My book]]'\n", 1)
    assert "[[Sources/Mine|My book]]" in text
    with open(person, "w", encoding="utf-8") as f:
        f.write(text + LINKS)
    run("git", "init", "-q", vault)
    run(*GIT, "-C", vault, "add", "-A")
    run(*GIT, "-C", vault, "commit", "-qm", "start")
    return vault


def notes_by_stem(vault):
    stems, paths = {}, set()
    for folder, dirs, files in os.walk(vault):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if name.endswith(".md"):
                rel = os.path.relpath(os.path.join(folder, name), vault)
                paths.add(rel[:-3])
                stems.setdefault(name[:-3], []).append(rel)
    return stems, paths


def leads_somewhere(target, stems, paths):
    if target.endswith(".md"):
        target = target[:-3]
    return target in paths if "/" in target else len(stems.get(target, [])) == 1


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
own = os.path.join(work, "own.ged")
done = run(tool, "export", os.path.join(source, "examples", "vault"), own)
check(done.returncode == 0, f"the example vault exports ({done.stderr.decode()})")

passes = [
    ("a merge of the vault's own export", lambda v: [tool, "import", own, v, "--merge"]),
    ("merge-duplicate", lambda v: [tool, "merge-duplicate", v, "I29", "I30"]),
]
for what, command in passes:
    vault = fresh_vault(what.split()[0] + str(len(os.listdir(work))))
    done = run(*command(vault))
    check(done.returncode == 0, f"{what}: done ({done.stderr.decode().strip()!r})")
    old = os.path.join(vault, "Research", "Old")
    held = sorted(os.listdir(old)) if os.path.isdir(old) else []
    check(len(held) == 1 and held[0].endswith(".md"), f"{what}: the research note stays in Research/Old ({held})")
    moved = sorted(n for n in os.listdir(os.path.join(vault, "Research")) if "Deep" in n)
    check(not moved, f"{what}: no note of it is made in Research itself ({moved})")
    stems, paths = notes_by_stem(vault)
    with open(os.path.join(vault, "Persons", "I5.md"), encoding="utf-8") as f:
        text = f.read()
    links = re.findall(r"\[\[([^\]|#]+)(?:[^\]]*)\]\]", text)
    dangling = [t for t in links if not leads_somewhere(t, stems, paths)]
    check(not dangling, f"{what}: every link of the person's note leads to a note ({dangling})")
    cited = re.search(r"- source: '\[\[([^\]|]+)\|My book\]\]'", text)
    check(cited is not None and leads_somewhere(cited.group(1), stems, paths) and cited.group(1) != "Sources/Mine",
          f"{what}: the citation follows the source's note ({cited.group(0) if cited else text[:0]!r})")

if failures:
    print(f"{len(failures)} check(s) failed; scratch folder kept: {work}")
    sys.exit(1)
shutil.rmtree(work)
print("all checks passed")
