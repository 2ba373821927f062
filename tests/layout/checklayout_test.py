#!/usr/bin/env python3
"""The layout check on small trees of two libraries: what it lets through and what it stops."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'checklayout.py')


def write(root, path, text):
    path = os.path.join(root, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def tree(root, persist_readme='May use: `platform/base`, Qt Core.\n', extra=None):
    write(root, 'platform/base/CMakeLists.txt', 'plenna_library(platform_base DEPS Qt6::Core)\n')
    write(root, 'platform/base/README.md', '# base\n\nMay use: Qt Core.\n')
    write(root, 'platform/base/files.h', '#pragma once\n')
    write(root, 'platform/persist/CMakeLists.txt', 'plenna_library(platform_persist DEPS platform_base)\n')
    write(root, 'platform/persist/README.md', '# persist\n\n' + persist_readme)
    write(root, 'platform/persist/archive.cpp', '#include "platform/base/files.h"\n#include <QString>\n')
    write(root, 'platform/framework/CMakeLists.txt',
          'plenna_library(platform_framework DEPS platform_persist Qt6::Widgets)\n')
    write(root, 'platform/framework/README.md', 'May use: `platform/persist`,\nQt Widgets.\n')
    write(root, 'platform/framework/wnd.h', '#pragma once\n#include "platform/base/files.h"\n')
    write(root, 'shell/CMakeLists.txt', 'plenna_library(shell DEPS platform_persist)\n'
                                        'plenna_program(Plenna platform_framework)\n')
    write(root, 'shell/README.md', 'May use: `platform/persist/` and what it uses.\n')
    write(root, 'shell/main.cpp', '#include "platform/framework/wnd.h"\n#include "tests/support/x.h"\n')
    for path, text in (extra or {}).items():
        write(root, path, text)


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class LayoutCheckTest(unittest.TestCase):
    def test_a_tree_that_keeps_to_its_readmes_passes(self):
        # Includes of lower libraries, reached through another one, and a
        # program's main held to its program's library.
        with tempfile.TemporaryDirectory() as root:
            tree(root)
            self.assertEqual(run(root), (0, ''))

    def test_faults_are_named_and_fail(self):
        cases = [
            ('a persistence file including a window',
             {'extra': {'platform/persist/bad.cpp': '#include "platform/framework/wnd.h"\n'}},
             'platform/persist/bad.cpp:1: includes "platform/framework/wnd.h", '
             'but platform/persist may not use platform/framework'),
            ('a library file including its program',
             {'extra': {'shell/frame.h': '#pragma once\n#include "platform/framework/wnd.h"\n'}},
             'shell/frame.h:2: includes "platform/framework/wnd.h", but shell may not use platform/framework'),
            ('a README allowing what CMake does not link',
             {'persist_readme': 'May use: `platform/base`, `platform/framework`.\n'},
             "platform/persist: README.md may use ['platform/base', 'platform/framework'], "
             "CMakeLists.txt links ['platform/base']"),
            ('a README without its list',
             {'persist_readme': 'Uses the base.\n'},
             'platform/persist: README.md has no "May use:" paragraph'),
        ]
        for name, args, fault in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                tree(root, **args)
                status, out = run(root)
                self.assertEqual(status, 1)
                self.assertIn(fault, out.splitlines())


if __name__ == '__main__':
    unittest.main()
