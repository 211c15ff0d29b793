"""Runs `corvane-vault-tool stats|health|snapshot` on copies of the stats
fixture vault and of the example vault, compares what each prints with the
expected text beside the fixture, checks that `stats` gives the figures of
`corvane-family-cli stats`, and that wrong snapshot arguments are refused.

    python3 vault_tool_stats_check.py <vault-tool> <family-cli> <source tree> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

tool, cli, source, work = sys.argv[1:5]
fixture = os.path.join(source, "core", "tests", "fixtures", "stats_vault")
failures = []

shutil.rmtree(work, ignore_errors=True)
vaults = {
    "fixture": os.path.join(work, "fixture"),
    "example": os.path.join(work, "example"),
}
shutil.copytree(os.path.join(fixture, "vault"), vaults["fixture"])
shutil.copytree(os.path.join(source, "examples", "vault"), vaults["example"])


def run(*args, expect=0):
    done = subprocess.run(list(args), capture_output=True)
    if done.returncode != expect:
        failures.append(f"{args} exited {done.returncode}, not {expect}\n{done.stderr.decode()}")
    return done.stdout.decode("utf-8")


checks = [
    ("fixture", ["stats"], "stats.txt"),
    ("fixture", ["health"], "health.txt"),
    ("fixture", ["snapshot", "1880"], "snapshot-1880.txt"),
    ("fixture", ["snapshot", "1700", "300", "DeathRequired"], "snapshot-1700-300-death.txt"),
    ("example", ["stats"], "example-stats.txt"),
    ("example", ["health"], "example-health.txt"),
    ("example", ["snapshot", "1900"], "example-snapshot-1900.txt"),
]
for vault, args, expected_name in checks:
    out = run(tool, args[0], vaults[vault], *args[1:])
    with open(os.path.join(fixture, "expected", expected_name), encoding="utf-8") as f:
        expected = f.read()
    if out != expected:
        printed = os.path.join(work, expected_name)
        with open(printed, "w", encoding="utf-8") as f:
            f.write(out)
        failures.append(f"{vault} {' '.join(args)} printed (also in {printed}):\n{out}\nexpected:\n{expected}")


def unquote(text):
    # The tool's quoted form: backslash escapes \" \\ \n \r \t \u{hex}.
    assert text.startswith('"') and text.endswith('"'), text
    body, out, i = text[1:-1], [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n == "u":
            end = body.index("}", i)
            out.append(chr(int(body[i + 3:end], 16)))
            i = end + 1
        else:
            out.append({"n": "\n", "r": "\r", "t": "\t"}.get(n, n))
            i += 2
    return "".join(out)


# The command-line program's stats lines, rebuilt from the tool's record.
for name, vault in vaults.items():
    fields = {}
    surnames = []
    for line in run(tool, "stats", vault).splitlines():
        parts = line.split("\t")
        if parts[0] == "surname":
            surnames.append((unquote(parts[1]), parts[2]))
        else:
            fields[parts[0]] = parts[1:]
    lines = [
        f"persons:      {fields['persons'][0]}",
        f"families:     {fields['families'][0]}",
        f"with birth:   {fields['with_birth'][0]}",
        f"with death:   {fields['with_death'][0]}",
    ]
    if fields["mean_lifespan"] != ["none"]:
        lines.append(f"mean lifespan: {float(fields['mean_lifespan'][0]):.1f} years")
    if fields["year_range"] != ["none"]:
        lines.append(f"year range:   {fields['year_range'][0]}\u2013{fields['year_range'][1]}")
    lines += [f"surname:      {s} \u00d7{n}" for s, n in surnames]
    from_cli = run(cli, vault, "stats")
    if from_cli != "\n".join(lines) + "\n":
        failures.append(f"{name}: corvane-family-cli stats printed\n{from_cli}\nthe tool's figures give\n" + "\n".join(lines))

for bad in (["1900x"], [], ["1900", "60", "Sometimes"], ["1900", "sixty"]):
    run(tool, "snapshot", vaults["fixture"], *bad, expect=2)
run(tool, "stats", os.path.join(work, "missing"), expect=1)

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("stats, health and snapshot as expected")
