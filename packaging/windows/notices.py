#!/usr/bin/env python3
"""Writes the third-party notices of a program linked with a static Qt for Windows.

Reads the attribution data that scripts/build-qt-windows keeps beside that Qt (Qt's own
qt_attribution.json files, the licence files they name, and the list of source files and headers the
build compiled) and writes, for every entry of which this build compiled something, its name,
version, home page, licence and copyright, followed by the licence text. With LIBS_DIR, the prefix of
the libraries that scripts/build-windows-libs built from Debian's source packages (the HTML5 parser,
the image fetch, and those Qt is built on), and MAP, the program's link map, those of them that the
program links come first, each with Debian's copyright file.

Usage: notices.py ATTRIBUTIONS_DIR OUTPUT [LIBS_DIR MAP]
"""
import json
import os
import re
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


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().strip()


def linked_archives(map_path):
    """The names of the archives of which the link map shows a member taken."""
    names = set()
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = re.match(r"^(\S+\.a)\(", line)
            if found:
                names.add(os.path.basename(os.path.realpath(found.group(1))))
    return names


def library_entries(prefix, linked):
    """The libraries built from Debian's source packages (scripts/build-windows-libs) of which the
    program links something, each in the form of Qt's entries, its notice Debian's copyright file."""
    entries = []
    sources = os.path.join(prefix, "sources")
    for package in sorted(os.listdir(sources)):
        folder = os.path.join(sources, package)
        if not linked & set(lines_of(os.path.join(folder, "libraries"))):
            continue
        entry = {
            "Name": read(os.path.join(folder, "name")),
            "Version": "%s (Debian's %s source package, version %s)"
            % (read(os.path.join(folder, "upstream-version")), package, read(os.path.join(folder, "debian-version"))),
            "Homepage": read(os.path.join(folder, "homepage")),
            "License": read(os.path.join(folder, "licence")) or "as its copyright file below says",
            "LicenseFile": "copyright",
        }
        patches = lines_of(os.path.join(folder, "debian-patches"))
        if patches:
            entry["Patches"] = patches
        entries.append((entry, folder))
    return entries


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
    libraries = library_entries(sys.argv[3], linked_archives(sys.argv[4])) if len(sys.argv) > 4 else []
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
    found = libraries + found

    rule = "=" * 78
    out = [
        "Third-party software in korvane.exe",
        "",
        "korvane.exe contains the following code of others, each under the licence",
        "given with it: libraries built from Debian 13's source packages, with the",
        "patches Debian applies to them, and the Qt libraries with the parts of which",
        "the Qt build compiled something, as its own attribution data names them.",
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
        if entry.get("Patches"):
            out += ["", "With Debian's patches:"] + ["- " + name for name in entry["Patches"]]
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
