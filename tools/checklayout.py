#!/usr/bin/env python3
"""Checks that every library keeps to what it may use.

A library is a folder whose CMakeLists.txt calls plenna_library(<name> DEPS ...).
Its README's "May use:" paragraph names, in backticks, the library folders it
may use directly; they must be exactly the folders of the libraries in DEPS.
A library may use what those may use in turn. Every include of a project
header ("folder/file.h") in the folder's sources must name a header of the
folder itself or of a library it may use. A program's main.cpp is held to the
library of its plenna_program line.

usage: checklayout.py [ROOT]   (prints each fault, exit status 1 if any)
"""
import os
import re
import sys

LIBRARY = re.compile(r'plenna_library\(\s*(\w+)((?:\s+[^)\s]+)*)\s*\)')
PROGRAM = re.compile(r'plenna_program\(\s*(\w+)\s+(\w+)\s*\)')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_FOLDERS = ('platform', 'mapengine', 'mapdoc', 'shell', 'gpsdriver', 'installer')


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def may_use(readme):
    """The backticked folders of the README's "May use:" paragraph, or None."""
    match = re.search(r'^May use:(.*?)(?:\n\s*\n|\Z)', readme, re.S | re.M)
    if not match:
        return None
    return {name.rstrip('/') for name in re.findall(r'`([^`]+)`', match.group(1))}


def find_libraries(root):
    """folder -> (library name, DEPS, programs' mains) for every library folder."""
    libraries = {}
    for top in SOURCE_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            if 'CMakeLists.txt' not in files:
                continue
            text = read(os.path.join(folder, 'CMakeLists.txt'))
            match = LIBRARY.search(text)
            if not match:
                continue
            words = match.group(2).split()
            deps = words[words.index('DEPS') + 1:] if 'DEPS' in words else []
            programs = [m.group(2) for m in PROGRAM.finditer(text)]
            libraries[os.path.relpath(folder, root)] = (match.group(1), deps, programs)
    return libraries


def check(root):
    faults = []
    libraries = find_libraries(root)
    folder_of = {name: folder for folder, (name, _, _) in libraries.items()}

    allowed = {}
    for folder, (name, deps, _) in sorted(libraries.items()):
        readme_path = os.path.join(root, folder, 'README.md')
        listed = may_use(read(readme_path)) if os.path.exists(readme_path) else None
        if listed is None:
            faults.append(f'{folder}: README.md has no "May use:" paragraph')
            listed = set()
        linked = {folder_of[d] for d in deps if d in folder_of}
        named = {f for f in listed if f in libraries}
        if named != linked:
            faults.append(f'{folder}: README.md may use {sorted(named)}, CMakeLists.txt links {sorted(linked)}')
        for f in sorted(listed - set(libraries)):
            if os.path.isdir(os.path.join(root, f)):
                faults.append(f'{folder}: README.md names `{f}`, which is not a library folder')
        allowed[folder] = linked

    def reach(folder, seen=None):
        seen = set() if seen is None else seen
        if folder not in seen:
            seen.add(folder)
            for f in allowed.get(folder, ()):
                reach(f, seen)
        return seen

    for folder, (name, _, programs) in sorted(libraries.items()):
        own = reach(folder)
        for entry in sorted(os.listdir(os.path.join(root, folder))):
            if not entry.endswith(('.h', '.cpp')):
                continue
            scope = own
            if entry == 'main.cpp':
                if not programs or programs[0] not in folder_of:
                    faults.append(f'{folder}/main.cpp: no plenna_program line names its library')
                    continue
                scope = reach(folder_of[programs[0]])
            path = os.path.join(folder, entry)
            for number, line in enumerate(read(os.path.join(root, path)).splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or '/' not in match.group(1):
                    continue
                owner = os.path.dirname(match.group(1))
                if owner in libraries and owner not in scope:
                    faults.append(f'{path}:{number}: includes "{match.group(1)}", '
                                  f'but {folder} may not use {owner}')
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
