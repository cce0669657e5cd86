#!/usr/bin/env python3
"""The link check finds what breaks a page, and only that: a missing page or picture,
an anchor no heading makes, on one line or wrapped, and not links shown as code."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_links  # noqa: E402


class HeadingAnchors(unittest.TestCase):
    def test_anchors_as_github_makes_them(self):
        cases = [
            ("What it does", "what-it-does"),
            ("`--nogui`: convert", "--nogui-convert"),
            ("`--help`, `-h` and `--version`", "--help--h-and---version"),
            ("Without a desktop (Linux)", "without-a-desktop-linux"),
            ("On a Mac, or any computer: the page", "on-a-mac-or-any-computer-the-page"),
            ("Why `toolbridge` is static", "why-toolbridge-is-static"),
            ("`src/update/`: a library", "srcupdate-a-library"),
            ("**Bold** and [a link](x.md)", "bold-and-a-link"),
            ("`tool_number` columns", "tool_number-columns"),
            ("Tables in millimètres", "tables-in-millimètres"),
        ]
        for heading, anchor in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_links.slug(heading), anchor)


class BrokenLinks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        (self.root / "docs" / "screenshots").mkdir(parents=True)
        (self.root / "docs" / "screenshots" / "box.png").write_bytes(b"\x89PNG")
        (self.root / "docs" / "guide.md").write_text(
            "# Guide\n\n## Tables in millimetres\n\n## Notes\n\n## Notes\n\n"
            "```\n## Not a heading\n```\n"
            "Back to the [top](../README.md#what-it-does), [here](#notes-1).\n",
            encoding="utf-8")

    def tearDown(self):
        self.folder.cleanup()

    def write_readme(self, text):
        (self.root / "README.md").write_text("# toolbridge\n\n## What it does\n\n" + text,
                                             encoding="utf-8")

    def found(self):
        return [(str(page), line, target, why)
                for page, line, target, why in check_links.broken_links(self.root)]

    def test_sound_links_pass(self):
        self.write_readme(
            "![box](docs/screenshots/box.png) [guide](docs/guide.md), [mm](docs/guide.md#tables-in-millimetres),\n"
            "[a wrapped\nlink](docs/guide.md#notes) [self](#what-it-does) [web](https://example.org/x.md)\n"
            "<img src=\"docs/screenshots/box.png\" width=\"300\">\n")
        self.assertEqual(self.found(), [])

    def test_each_broken_link_is_named_with_its_line(self):
        self.write_readme(
            "![box](docs/screenshots/missing.png)\n"
            "[gone](docs/gone.md) [old heading](docs/guide.md#tables-in-millimeters)\n"
            "[a wrapped\nlink](#nowhere) <img src=\"docs/box.png\">\n"
            "[fenced](docs/guide.md#not-a-heading) [outside](../../etc/passwd)\n")
        self.assertEqual(self.found(), [
            ("README.md", 5, "docs/screenshots/missing.png", "no such file"),
            ("README.md", 6, "docs/gone.md", "no such file"),
            ("README.md", 6, "docs/guide.md#tables-in-millimeters", "no such heading"),
            ("README.md", 7, "#nowhere", "no such heading"),
            ("README.md", 8, "docs/box.png", "no such file"),
            ("README.md", 9, "docs/guide.md#not-a-heading", "no such heading"),
            ("README.md", 9, "../../etc/passwd", "outside the repository"),
        ])

    def test_links_shown_as_code_are_not_followed(self):
        self.write_readme(
            "`[not a link](nowhere.md)`, and a span that\n`wraps [x](gone.md)` lines.\n\n"
            "```markdown\n![example](missing.png)\n```\n")
        self.assertEqual(self.found(), [])


if __name__ == "__main__":
    unittest.main()
