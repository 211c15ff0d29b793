#!/usr/bin/env python3
"""Fails when a source file includes a module of its own layer or above.

Usage: check_core_layers.py [SRC_DIR [TABLE]] [--prefix P] [--below DIR]... [--forbid P]

Prints one line per wrong include ("path:line: module 'a' (layer) includes
'b' (layer)") and exits 1. Without arguments it checks core/src against
scripts/core_layers.txt.

A module is a table entry: a folder under SRC_DIR (`model`), a file pair at
its top (`text` for text.hpp/text.cpp), or a file pair inside a folder
(`app/update` for app/update.cpp) when one folder's files lie in several
layers. A file belongs to the most specific entry that covers it.

--prefix P: only includes that start with P are ours ("gui/" for the
    window, whose files also include the core and the toolkit); the rest
    is not checked. Without it every quoted include must be in the table.
--below DIR: DIR lies under the whole table (the toolkit under the
    window): none of its quoted includes may start with P; checked beside
    the table, in the same run.
--forbid P: no table, only that rule for SRC_DIR; every quoted include that starts with P is wrong
    (the toolkit never includes the window).

An include is read as the compiler reads it: a quoted one first against
the including file's folder, so that "../../handlers/vault.hpp" counts as
the file it names; one in angle brackets is ours when it starts with P,
or, without P, when it names a file under SRC_DIR.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCES = ('.hpp', '.cpp', '.h')


def read_table(path):
    layers = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, _, modules = line.partition(':')
            for module in modules.split():
                if module in layers:
                    sys.exit(f'{path}: module {module!r} is listed twice')
                layers[module] = (number, name.strip())
    return layers


def module_of(rel, layers):
    """The most specific table entry covering `rel`, else its first folder
    (or its own stem at the top), which the caller reports as unlisted."""
    parts = rel.replace('\\', '/').split('/')
    stem = '/'.join(parts[:-1] + [os.path.splitext(parts[-1])[0]])
    if stem in layers:
        return stem
    for n in range(len(parts) - 1, 0, -1):
        folder = '/'.join(parts[:n])
        if folder in layers:
            return folder
    return parts[0] if len(parts) > 1 else stem


def sources(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCES):
                path = os.path.join(root, name)
                yield path, os.path.relpath(path, src).replace(os.sep, '/')


def includes(path):
    """(line, target, quoted) for each include of the file."""
    with open(path, encoding='utf-8', errors='replace') as f:
        for line_no, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield line_no, m.group(1) or m.group(2), m.group(1) is not None


def beside(path, target):
    """The file a quoted include names next to the including file, when
    there is one: the compiler looks there first."""
    candidate = os.path.normpath(os.path.join(os.path.dirname(path), target))
    return candidate if os.path.isfile(candidate) else None


def inside(folder, path):
    """`path` relative to `folder` when it lies under it, else None."""
    rel = os.path.relpath(path, folder)
    if rel == os.pardir or rel.startswith(os.pardir + os.sep) or os.path.isabs(rel):
        return None
    return rel.replace(os.sep, '/')


def resolve(src, path, target, quoted, prefix):
    """The include's path relative to SRC_DIR when it is one of ours
    (checked against the table), else None."""
    if quoted:
        near = beside(path, target)
        if near is not None and (target.startswith('.') or prefix is None or not target.startswith(prefix)):
            return inside(src, near)
    if prefix is not None:
        return target[len(prefix):] if target.startswith(prefix) else None
    if quoted or os.path.isfile(os.path.join(src, target)):
        return target
    return None


def check_forbidden(src, prefix, above=None):
    """Includes of SRC_DIR that start with `prefix`, or that name a file
    under `above` by a relative path."""
    problems = []
    for path, rel in sources(src):
        for line_no, target, quoted in includes(path):
            near = beside(path, target) if quoted else None
            if target.startswith(prefix) or (above is not None and near is not None
                                             and inside(above, near) is not None):
                problems.append(f'{rel}:{line_no}: includes "{target}", which lies above this folder')
    return problems


def check_table(src, table, prefix):
    layers = read_table(table)
    problems = []
    for path, rel in sources(src):
        own = module_of(rel, layers)
        if own not in layers:
            problems.append(f'{rel}:1: module {own!r} is not in the layer table {table}')
            continue
        for line_no, target_path, quoted in includes(path):
            target_rel = resolve(src, path, target_path, quoted, prefix)
            if target_rel is None:
                continue
            target = module_of(target_rel, layers)
            if target == own:
                continue
            if target not in layers:
                problems.append(f'{rel}:{line_no}: includes "{target_path}" of module {target!r}, '
                                f'which is not in the layer table')
            elif layers[target][0] >= layers[own][0]:
                problems.append(f'{rel}:{line_no}: module {own!r} ({layers[own][1]}) includes '
                                f'"{target_path}" of module {target!r} ({layers[target][1]}), '
                                f'which is not below it')
    return problems


def main():
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument('src', nargs='?', default=os.path.join(HERE, '..', 'core', 'src'))
    parser.add_argument('table', nargs='?', default=os.path.join(HERE, 'core_layers.txt'))
    parser.add_argument('--prefix')
    parser.add_argument('--below', action='append', default=[])
    parser.add_argument('--forbid')
    args = parser.parse_args()
    if args.forbid:
        problems = check_forbidden(args.src, args.forbid)
    else:
        problems = check_table(args.src, args.table, args.prefix)
        if args.below and not args.prefix:
            sys.exit('--below needs --prefix')
        for below in args.below:
            problems += [f'{os.path.basename(os.path.normpath(below))}/{p}'
                         for p in check_forbidden(below, args.prefix, args.src)]
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} include(s) against the layer order')
        return 1
    print('layers: every include goes down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
