#!/usr/bin/env python3
"""Writes the third-party notices of a program linked with a static Qt for Windows.

Reads the attribution data that scripts/build-qt-windows keeps beside that Qt (Qt's own
qt_attribution.json files, the licence files they name, and the list of source files and headers the
build compiled) and writes, for every entry of which this build compiled something, its name,
version, home page, licence and copyright, followed by the licence text. With GUMBO_DIR, the source
that scripts/gumbo-source fetched, the HTML5 parser compiled into the program comes first.

Usage: notices.py ATTRIBUTIONS_DIR OUTPUT [GUMBO_DIR]
"""
import json
import os
import sys


def entries_of(path):
    # Qt's files hold raw line breaks inside strings and repeat keys; the last value of a key wins.
    with open(path, encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def used(entry, folder, compiled):
    """Whether the build compiled a file of the entry: one its Path or Files name, or, for entries
    that name none, any file of its folder."""
    names = []
    # Each a string (Files: names parted by blanks) or, in newer Qt, a list.
    for key in ("Path", "Files"):
        value = entry.get(key)
        if isinstance(value, str):
            names.extend(value.split() if key == "Files" else [value])
        elif isinstance(value, list):
            names.extend(value)
    if not names:
        prefix = folder + "/"
        return any(file.startswith(prefix) for file in compiled)
    for name in names:
        path = os.path.normpath(os.path.join(folder, name))
        if path in compiled or any(file.startswith(path + "/") for file in compiled):
            return True
    return False


def licence_files(entry):
    files = entry.get("LicenseFiles") or entry.get("LicenseFile") or []
    return [files] if isinstance(files, str) else files


def gumbo_entry(source):
    """The parser's own attribution, in the form of Qt's, with its folder for the licence file."""
    with open(os.path.join(source, "version"), encoding="utf-8") as f:
        version = f.read().strip()
    entry = {
        "Name": "Gumbo, an HTML5 parser",
        "Version": version + " (Debian's gumbo-parser source package)",
        "Homepage": "https://codeberg.org/gumbo-parser/gumbo-parser",
        "License": "Apache License 2.0",
        "Copyright": "Copyright 2010, 2011 Google Inc.\nCopyright 2018 Craig Barnes\n"
        "Copyright (c) 2008-2009 Bjoern Hoehrmann <bjoern@hoehrmann.de>",
        "LicenseFile": "doc/COPYING",
    }
    return entry, source


def lines_of(path):
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def qt_source(root):
    """Where the Qt in the program comes from: the Debian source package, the patches applied to it
    (Debian's, in the order Debian applies them, then ours) and the package of its Russian texts."""
    version = lines_of(os.path.join(root, "debian-source-version.txt"))
    if not version:
        return []
    upstream = version[0].split("+")[0].split("-")[0]
    out = [
        "",
        "The Qt in korvane.exe is Qt %s, built from Debian's qt6-base source package," % upstream,
        "version %s, with the patches that Debian applies to it:" % version[0],
        "",
    ]
    out += ["- " + name for name in lines_of(os.path.join(root, "debian-patches.txt"))]
    own = lines_of(os.path.join(root, "korvane-patches.txt"))
    if own:
        out += ["", "and these of Korvane's, which let parts of Qt that the program does not use be left out:", ""]
        out += ["- " + name for name in own]
    translations = lines_of(os.path.join(root, "translations-version.txt"))
    if translations:
        out += ["", "Qt's Russian texts in it come from Debian's package %s." % translations[0]]
    return out


def main():
    root, output = sys.argv[1], sys.argv[2]
    gumbo = [gumbo_entry(sys.argv[3])] if len(sys.argv) > 3 else []
    with open(os.path.join(root, "compiled-files.txt"), encoding="utf-8") as f:
        compiled = {line.strip() for line in f if line.strip()}
    found = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        if "qt_attribution.json" not in files:
            continue
        relative = os.path.relpath(folder, root)
        for entry in entries_of(os.path.join(folder, "qt_attribution.json")):
            if used(entry, relative, compiled):
                found.append((entry, folder))
    if not found:
        sys.exit("notices.py: no attribution matches the compiled files in " + root)
    found.sort(key=lambda item: item[0].get("Name", item[0].get("Id", "")).lower())
    found = gumbo + found

    rule = "=" * 78
    out = [
        "Third-party software in korvane.exe",
        "",
        "korvane.exe contains the Gumbo HTML5 parser and the Qt libraries, which",
        "include the following code of others, each under the licence given with it.",
        "The list is made from the attribution data of the Qt build linked into the",
        "program and names every part of which that build compiled something.",
        "",
    ]
    out += ["- " + e.get("Name", e.get("Id", "?")) for e, _ in found]
    out += qt_source(root)
    for entry, folder in found:
        out += ["", rule, entry.get("Name", entry.get("Id", "?")), rule]
        for key, label in (("Version", "Version"), ("Homepage", "Home page"), ("License", "Licence")):
            value = entry.get(key)
            if isinstance(value, list):
                value = " ".join(value)
            if value:
                out.append("%s: %s" % (label, " ".join(str(value).split())))
        copyright = entry.get("Copyright")
        if isinstance(copyright, list):
            copyright = "\n".join(copyright)
        if copyright:
            out += ["", copyright.strip()]
        for name in licence_files(entry):
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    out += ["", f.read().strip()]
    text = "\n".join(line.rstrip() for line in "\n".join(out).split("\n")) + "\n"
    with open(output, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
