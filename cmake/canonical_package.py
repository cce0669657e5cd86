"""Puts a package in one canonical form, so that the same files always give the
same bytes, whoever builds them with whatever umask.

A zip is rewritten: entries sorted by name, every entry dated SOURCE_DATE_EPOCH,
modes 755 for folders and programs and 644 for other files, no extra fields (no
user or group ids, no access times), deflated at the highest level.

A .deb keeps its members, which CPack already makes canonical, but its ar headers
get mode 644, as dpkg-deb writes them, rather than the modes the builder's umask
gave the members' files.

Usage: canonical_package.py PACKAGE.zip|PACKAGE.deb SOURCE_DATE_EPOCH
"""

import os
import sys
import time
import zipfile

# A zip time is a DOS date, which starts in 1980.
EARLIEST_ZIP_TIME = 315532800


def canonical_zip_entry(name, is_dir, executable, date_time):
    entry = zipfile.ZipInfo(name, date_time)
    entry.create_system = 3  # Unix, so that the modes below are read
    if is_dir:
        entry.external_attr = (0o40755 << 16) | 0x10  # and the MS-DOS folder bit
        entry.compress_type = zipfile.ZIP_STORED
    else:
        entry.external_attr = (0o100755 if executable else 0o100644) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def canonical_zip(path, epoch):
    date_time = time.gmtime(max(epoch, EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    entries.sort(key=lambda entry: entry[0].filename)
    rewritten = path + ".canonical"
    with zipfile.ZipFile(rewritten, "w") as target:
        for info, data in entries:
            executable = bool((info.external_attr >> 16) & 0o111)
            entry = canonical_zip_entry(info.filename, info.is_dir(), executable, date_time)
            target.writestr(entry, data, compresslevel=9)
    os.replace(rewritten, path)


# An ar member header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
AR_MAGIC = b"!<arch>\n"
AR_HEADER_SIZE = 60
AR_MODE = slice(40, 48)
AR_SIZE = slice(48, 58)


def canonical_deb(path):
    with open(path, "r+b") as deb:
        if deb.read(len(AR_MAGIC)) != AR_MAGIC:
            sys.exit(f"{path} is not an ar archive")
        while header := deb.read(AR_HEADER_SIZE):
            if len(header) != AR_HEADER_SIZE or header[58:60] != b"`\n":
                sys.exit(f"{path}: a broken ar member header")
            start = deb.tell() - AR_HEADER_SIZE
            deb.seek(start + AR_MODE.start)
            deb.write(b"100644".ljust(AR_MODE.stop - AR_MODE.start))
            size = int(header[AR_SIZE])
            deb.seek(start + AR_HEADER_SIZE + size + size % 2)  # members start on even offsets


def main(path, epoch):
    if path.endswith(".zip"):
        canonical_zip(path, int(epoch))
    elif path.endswith(".deb"):
        canonical_deb(path)
    else:
        sys.exit(f"{path}: neither a zip nor a .deb")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
