#!/usr/bin/env python3
"""Lays out the loose ROMs of one folder the ways a collector keeps them.

    forms_data.py ROMS WORK

ROMS holds the clean iNES files (one image each). Under WORK it writes:
  tree/dNN/      the files in folders of 100 (a folder tree);
  zips/NN.zip    the same groups of 100 as deflated zips;
  right/, wrong/ the files with the header a headered DAT gives them, and
                 with their own older header, which differs from it;
  headered.dat   a Logiqx DAT of every file as right/ holds it (size, CRC-32
                 and SHA-1 of the header and body, and the header itself),
                 among other entries of the same sizes, up to ENTRIES entries
                 with HEADERS distinct headers.
Prints what it made.
"""
import hashlib
import os
import random
import sys
import zipfile
import zlib

ENTRIES = 4500
HEADERS = 980
GROUP = 100


def dat_header(own: bytes, k: int) -> bytes:
    # Bytes 8 and 10 (PRG RAM, and bits emulators ignore) as a newer dump
    # would give them: the declared size stays, the header differs.
    header = bytearray(own[:16])
    header[8] = 1 + k % 255
    header[10] = 0x10 + k // 255
    return bytes(header)


def hex_header(header: bytes) -> str:
    return " ".join(f"{b:02X}" for b in header)


def main() -> None:
    roms, work = sys.argv[1], sys.argv[2]
    names = sorted(os.listdir(roms))
    random.seed(23)
    for sub in ("tree", "zips", "right", "wrong"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    entries = []
    headers_by_size = {}
    # So many newer headers for each older one that HEADERS are given in all.
    owns = set()
    for name in names:
        with open(os.path.join(roms, name), "rb") as f:
            owns.add(f.read(8))
    per_own = max(1, HEADERS // len(owns))
    for i, name in enumerate(names):
        with open(os.path.join(roms, name), "rb") as f:
            data = f.read()
        group = f"{i // GROUP:02d}"
        folder = os.path.join(work, "tree", "d" + group)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        with zipfile.ZipFile(os.path.join(work, "zips", group + ".zip"), "a",
                             zipfile.ZIP_DEFLATED) as z:
            z.writestr(name, data)
        header = dat_header(data, i % per_own)
        right = header + data[16:]
        with open(os.path.join(work, "right", name), "wb") as f:
            f.write(right)
        with open(os.path.join(work, "wrong", name), "wb") as f:
            f.write(data)
        headers_by_size.setdefault(len(right), set()).add(header)
        entries.append((os.path.splitext(name)[0], len(right), f"{zlib.crc32(right):08x}",
                        hashlib.sha1(right).hexdigest(), header))
    sizes = sorted(headers_by_size)
    distinct = {e[4] for e in entries}
    k = len(names)
    extra = per_own
    while len(entries) < ENTRIES:
        size = random.choice(sizes)
        header = random.choice(sorted(headers_by_size[size]))
        if len(distinct) < HEADERS:
            # A header of its own, until there are HEADERS.
            header = dat_header(header, extra)
            extra += 1
            if header in distinct:
                continue
            distinct.add(header)
            headers_by_size[size].add(header)
        entries.append((f"Other Game {k:05d}", size, f"{random.getrandbits(32):08x}",
                        f"{random.getrandbits(160):040x}", header))
        k += 1
    with open(os.path.join(work, "headered.dat"), "w", encoding="ascii") as out:
        out.write('<?xml version="1.0"?>\n<datafile>\n  <header><name>Headered Set</name>'
                  "</header>\n")
        for name, size, crc, sha1, header in entries:
            name = name.replace("&", "&amp;")
            out.write(f'  <game name="{name}">\n    <rom name="{name}.nes" size="{size}" '
                      f'crc="{crc}" sha1="{sha1}" header="{hex_header(header)}"/>\n  </game>\n')
        out.write("</datafile>\n")
    distinct = {e[4] for e in entries}
    most = max(len(h) for h in headers_by_size.values())
    print(f"files: {len(names)} in {(len(names) + GROUP - 1) // GROUP} folders and zips;"
          f" headered DAT: {len(entries)} entries, {len(distinct)} distinct headers,"
          f" {len(sizes)} sizes, at most {most} headers for one size")


if __name__ == "__main__":
    main()
