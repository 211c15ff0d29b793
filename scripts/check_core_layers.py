#!/usr/bin/env python3
"""Fails when a file of core/src includes a module of its own layer or above.

Usage: check_core_layers.py [SRC_DIR [TABLE]]; prints one line per wrong
include ("path:line: module 'a' (layer) includes 'b' (layer)") and exits 1.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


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


def module_of(rel):
    parts = rel.replace('\\', '/').split('/')
    return parts[0] if len(parts) > 1 else os.path.splitext(parts[0])[0]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'core', 'src')
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, 'core_layers.txt')
    layers = read_table(table)
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.hpp', '.cpp', '.h')):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            own = module_of(rel)
            if own not in layers:
                problems.append(f'{rel}:1: module {own!r} is not in the layer table {table}')
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for line_no, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = module_of(m.group(1))
                    if target == own:
                        continue
                    if target not in layers:
                        problems.append(f'{rel}:{line_no}: includes "{m.group(1)}" of module {target!r}, '
                                        f'which is not in the layer table')
                    elif layers[target][0] >= layers[own][0]:
                        problems.append(f'{rel}:{line_no}: module {own!r} ({layers[own][1]}) includes '
                                        f'"{m.group(1)}" of module {target!r} ({layers[target][1]}), '
                                        f'which is not below it')
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} include(s) against the layer order')
        return 1
    print('core layers: every include goes down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
