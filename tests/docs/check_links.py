#!/usr/bin/env python3
"""Checks the links of the project's Markdown pages: every relative link and picture
in README.md, CONTRIBUTING.md, ARCHITECTURE.md and docs/ must point to a file that
exists, and every #anchor to a heading of the page it names, as GitHub makes the
anchors of headings. A page moved or a heading renamed otherwise breaks the README
without a word.

    python3 tests/docs/check_links.py [REPOSITORY]

Prints each broken link as FILE:LINE: TARGET: why, and exits 1 if there is one.
"""

import pathlib
import re
import sys

PAGES = ("README.md", "CONTRIBUTING.md", "ARCHITECTURE.md")
PAGE_FOLDERS = ("docs",)

# [text](target) and ![alt](target), with an optional "title" after the target.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
# <img src="..."> and <a href="...">, for pages that size a picture with HTML.
HTML_LINK = re.compile(r"<(?:img|a)\b[^>]*?\b(?:src|href)=\"([^\"]+)\"", re.IGNORECASE)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^ {0,3}(```|~~~)")
CODE_SPAN = re.compile(r"(`+)((?:(?!\n[ \t]*\n)[^`])+?)\1")
EXTERNAL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:|^//")


def heading_text(markdown):
    """The text GitHub renders for a heading: links by their text, code spans by their
    content, emphasis marks and HTML tags dropped."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", markdown)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    spans = []

    def keep_span(match):
        spans.append(match.group(2))
        return "\0%d\0" % (len(spans) - 1)

    text = CODE_SPAN.sub(keep_span, text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"(\*\*|__|\*)", "", text)
    return re.sub(r"\0(\d+)\0", lambda match: spans[int(match.group(1))], text)


def slug(markdown):
    """GitHub's anchor of a heading: lower case, punctuation dropped (all but hyphens
    and underscores), each space a hyphen."""
    text = heading_text(markdown).strip().lower()
    kept = "".join(ch for ch in text if ch.isalnum() or ch in "-_ ")
    return kept.replace(" ", "-")


def without_fences(lines):
    """The lines with fenced code blocks blanked, so that a link shown as an example
    is not followed. Line numbers stay."""
    inside = None
    for line in lines:
        fence = FENCE.match(line)
        if fence and (inside is None or fence.group(1) == inside):
            inside = fence.group(1) if inside is None else None
            yield ""
        elif inside is not None:
            yield ""
        else:
            yield line


def without_code(text):
    """The text with code spans blanked (a span may wrap, but not cross a blank
    line), keeping its line breaks so that line numbers stay."""
    return CODE_SPAN.sub(lambda match: "\n" * match.group(0).count("\n"), text)


def anchors_of(page, cache):
    if page not in cache:
        anchors = set()
        counts = {}
        for line in without_fences(page.read_text(encoding="utf-8").splitlines()):
            heading = HEADING.match(line)
            if not heading:
                continue
            base = slug(heading.group(2))
            seen = counts.get(base, 0)
            counts[base] = seen + 1
            anchors.add(base if seen == 0 else "%s-%d" % (base, seen))
        cache[page] = anchors
    return cache[page]


def pages_in(repository):
    pages = [repository / name for name in PAGES if (repository / name).is_file()]
    for folder in PAGE_FOLDERS:
        pages += sorted((repository / folder).rglob("*.md"))
    return pages


def broken_links(repository, followed=None):
    """Every broken link of the repository's pages, as (page, line, target, why).
    The relative links followed are appended to `followed` where it is given."""
    repository = pathlib.Path(repository).resolve()
    cache = {}
    found = []
    for page in pages_in(repository):
        lines = page.read_text(encoding="utf-8").splitlines()
        text = without_code("\n".join(without_fences(lines)))
        # A link's text may wrap onto the next line, so the page is read whole.
        links = [(m.start(), m.group(1)) for m in INLINE_LINK.finditer(text)]
        links += [(m.start(), m.group(1)) for m in HTML_LINK.finditer(text)]
        for offset, target in sorted(links):
            if EXTERNAL.match(target):
                continue
            number = text.count("\n", 0, offset) + 1
            if followed is not None:
                followed.append(target)
            path_text, _, anchor = target.partition("#")
            destination = (page.parent / path_text).resolve() if path_text else page
            shown = page.relative_to(repository)
            if not destination.exists():
                found.append((shown, number, target, "no such file"))
            elif not destination.is_relative_to(repository):
                found.append((shown, number, target, "outside the repository"))
            elif anchor and destination.suffix == ".md":
                if anchor not in anchors_of(destination, cache):
                    found.append((shown, number, target, "no such heading"))
    return found


def main(arguments):
    repository = pathlib.Path(arguments[1] if len(arguments) > 1 else ".")
    followed = []
    found = broken_links(repository, followed)
    for page, number, target, why in found:
        print("%s:%d: %s: %s" % (page, number, target, why))
    checked = len(pages_in(repository.resolve()))
    if found:
        print("%d broken links in %d pages" % (len(found), checked))
        return 1
    print("all %d relative links of %d pages point to a file and heading that exist"
          % (len(followed), checked))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
