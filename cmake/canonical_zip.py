"""Rewrites a zip archive in one canonical form, so that the same files always
give the same bytes: entries sorted by name, every entry dated SOURCE_DATE_EPOCH
(given as the second argument), modes 755 for folders and programs and 644 for
other files, no extra fields (no user or group ids, no access times), deflated at
the highest level.

Usage: canonical_zip.py ARCHIVE.zip SOURCE_DATE_EPOCH
"""

import os
import sys
import time
import zipfile

# A zip time is a DOS date, which starts in 1980.
EARLIEST_ZIP_TIME = 315532800


def canonical_entry(name, is_dir, executable, date_time):
    entry = zipfile.ZipInfo(name, date_time)
    entry.create_system = 3  # Unix, so that the modes below are read
    if is_dir:
        entry.external_attr = (0o40755 << 16) | 0x10  # and the MS-DOS folder bit
        entry.compress_type = zipfile.ZIP_STORED
    else:
        entry.external_attr = (0o100755 if executable else 0o100644) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def main(path, epoch):
    date_time = time.gmtime(max(int(epoch), EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    entries.sort(key=lambda entry: entry[0].filename)
    rewritten = path + ".canonical"
    with zipfile.ZipFile(rewritten, "w") as target:
        for info, data in entries:
            executable = bool((info.external_attr >> 16) & 0o111)
            entry = canonical_entry(info.filename, info.is_dir(), executable, date_time)
            target.writestr(entry, data, compresslevel=9)
    os.replace(rewritten, path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
