#!/usr/bin/env python3
"""Writes the bill of materials of korvane.exe, SPDX 2.3 in JSON, from the build's own records.

What went into the program is read from its link map (ld's -Map): every archive of which the link
took a member, and every object file it was given. Each is traced to where it came from: the libraries
that scripts/build-windows-libs built from Debian's source packages (their records under
LIBS_DIR/sources/), the static Qt that scripts/build-qt-windows built from Debian's qt6-base (its
records under QT_DIR/attributions/), Debian's installed packages (the MinGW-w64 runtime, libstdc++ and
libgcc: asked of dpkg), or Korvane's own build folder. An input of none of these is an error: the bill
names everything or is not written.

Usage: sbom.py MAP LIBS_DIR QT_DIR BUILD_DIR VERSION SOURCE_DATE_EPOCH OUTPUT
"""
import datetime
import json
import os
import re
import subprocess
import sys
import uuid

# Debian's short licence names (its copyright files) in SPDX's terms; others become LicenseRef-.
SPDX_LICENCES = {
    "Zlib": "Zlib",
    "libpng": "libpng-2.0",
    "MIT": "MIT",
    "Expat": "MIT",
    "Apache-2.0": "Apache-2.0",
    "curl": "curl",
    "BSD-3-clause": "BSD-3-Clause",
    "BSD-3-clause-Cambridge with BINARY LIBRARY-LIKE PACKAGES exception": "BSD-3-Clause WITH PCRE2-exception",
    "GPL-3+ with GCC-Runtime-3.1 exception": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "GPL-3+ with GCC exception": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "ZPL-2.1": "ZPL-2.1",
}
# libjpeg-turbo's copyright file has no paragraph for the whole: its LICENSE.md names these three.
WHOLE_LICENCES = {"libjpeg-turbo": "IJG AND BSD-3-Clause AND Zlib"}
# libstdc++ and libgcc are under the GPL 3 with GCC's runtime library exception, which the copyright
# file of Debian's cross compiler does not say in a paragraph for the whole.
WHOLE_LICENCES["gcc-mingw-w64"] = "GPL-3.0-or-later WITH GCC-exception-3.1"
# Qt is offered under the LGPL 3 or the GPL 2 or 3; Korvane takes it under the LGPL 3.
QT_LICENCE = "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only"


def read(path, default=""):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().strip()
    except FileNotFoundError:
        return default


def lines(path):
    return [line for line in read(path).splitlines() if line.strip()]


def upstream(version):
    """'1:1.3.dfsg+really1.3.1-1+deb13u1' -> '1.3.1', '6.8.2+dfsg-9' -> '6.8.2'."""
    version = version.split(":", 1)[-1].rsplit("-", 1)[0]
    version = version.split("really")[-1]
    return re.split(r"[+~]", version)[0]


def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", text).strip("-")


def linked_inputs(map_path):
    """The archives (with the members taken) and the object files of the link."""
    archives, objects = {}, set()
    member = re.compile(r"^(\S+\.a)\((.+)\)$")
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            found = member.match(line)
            if found:
                archives.setdefault(os.path.realpath(found.group(1)), set()).add(found.group(2))
            elif line.startswith("LOAD ") and line.endswith(".obj"):
                objects.add(os.path.realpath(line[5:]))
    return archives, objects


class Bill:
    def __init__(self):
        self.packages = {}
        self.extracted = {}

    def licence(self, debian_name, whole=None):
        if whole:
            return whole
        if not debian_name:
            return "NOASSERTION"
        if debian_name in SPDX_LICENCES:
            return SPDX_LICENCES[debian_name]
        ref = "LicenseRef-Debian-" + re.sub(r"[^A-Za-z0-9.-]+", "-", debian_name).strip("-")
        self.extracted[ref] = debian_name
        return ref

    def package(self, key, **fields):
        if key not in self.packages:
            self.packages[key] = dict(fields, inputs=set())
        return self.packages[key]


def debian_package_of(path):
    """The installed Debian package holding path: (binary, source, source version, binary version, home page)."""
    out = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    binary = out.stdout.split(":", 1)[0].strip()
    info = subprocess.run(["dpkg-query", "-W", "-f=${source:Package}\t${source:Version}\t${Version}\t${Homepage}",
                           binary], capture_output=True, text=True, check=True).stdout.split("\t")
    return binary, info[0], info[1], info[2], info[3]


def copyright_licence(copyright_text):
    on = False
    for line in copyright_text.splitlines():
        if line == "Files: *":
            on = True
        elif not line.strip():
            on = False
        elif on and line.startswith("License: "):
            return line[len("License: "):].strip()
    return ""


# What the Debian packages of the toolchain are called in the bill.
TOOLCHAIN_NAMES = {
    "gcc-mingw-w64": "GCC runtime for MinGW-w64 (libstdc++, libgcc)",
    "mingw-w64": "MinGW-w64 runtime (C runtime, winpthreads, Windows import libraries)",
}


def main():
    map_path, libs, qt, build, version, epoch, output = sys.argv[1:8]
    libs, qt, build = (os.path.realpath(p) for p in (libs, qt, build))
    archives, objects = linked_inputs(map_path)
    if not archives:
        sys.exit("sbom.py: no archive members in " + map_path)
    bill = Bill()

    korvane = bill.package("korvane", name="Korvane", version=version, supplier="Organization: Korvane",
                           licence="MIT", source="Korvane's own source (korvane-%s-source.zip)" % version)

    library_of = {}
    for package in sorted(os.listdir(os.path.join(libs, "sources"))):
        records = os.path.join(libs, "sources", package)
        for library in lines(os.path.join(records, "libraries")):
            library_of[library] = (package, records)

    qt_version = read(os.path.join(qt, "attributions", "debian-source-version.txt"))
    qt_patches = lines(os.path.join(qt, "attributions", "debian-patches.txt"))
    qt_own = lines(os.path.join(qt, "attributions", "korvane-patches.txt"))

    unknown = []
    for path in sorted(set(archives) | objects):
        name = os.path.basename(path)
        if path.startswith(build + "/"):
            korvane["inputs"].add(name)
        elif path.startswith(libs + "/"):
            if name not in library_of:
                unknown.append(path)
                continue
            package, records = library_of[name]
            debian_version = read(os.path.join(records, "debian-version"))
            entry = bill.package(
                package, name=read(os.path.join(records, "name")), version=read(os.path.join(records, "upstream-version")),
                supplier="Organization: Debian", debian=(package, debian_version),
                patches=lines(os.path.join(records, "debian-patches")), homepage=read(os.path.join(records, "homepage")),
                licence=bill.licence(read(os.path.join(records, "licence")), WHOLE_LICENCES.get(package)))
            entry["inputs"].add(name)
        elif path.startswith(qt + "/"):
            # libQt6Core.a -> Qt6Core; a plugin (plugins/platforms/libqwindows.a) by its name; the objects
            # a static Qt links beside its libraries, which register its static plugins and resources.
            module = re.sub(r"^lib|\.a$", "", name)
            if "/objects-" in path:
                module = "Qt's static plugin and resource registrations"
            elif "/plugins/" in path:
                module = "Qt plugin " + module
            entry = bill.package(
                "qt:" + module, name=module, version=upstream(qt_version), supplier="Organization: Debian",
                debian=("qt6-base", qt_version), patches=qt_patches, own_patches=qt_own, homepage="https://www.qt.io/",
                licence=QT_LICENCE)
            entry["inputs"].add(name)
        else:
            owner = debian_package_of(path)
            if not owner:
                unknown.append(path)
                continue
            binary, source, debian_version, binary_version, homepage = owner
            text = read("/usr/share/doc/%s/copyright" % binary)
            # The upstream version from the binary's: gcc-mingw-w64's own numbering (27) is not GCC's.
            entry = bill.package(
                "deb:" + source, name=TOOLCHAIN_NAMES.get(source, source), version=upstream(binary_version),
                supplier="Organization: Debian", debian=(source, debian_version),
                binary="%s %s" % (binary, binary_version), homepage=homepage,
                licence=bill.licence(copyright_licence(text), WHOLE_LICENCES.get(source)))
            entry["inputs"].add(name)
    if unknown:
        sys.exit("sbom.py: linked from where no record says: " + ", ".join(unknown))

    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    packages, relationships = [], []
    korvane_id = spdx_id("Package-korvane")
    relationships.append({"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                          "relatedSpdxElement": korvane_id})
    for key in sorted(bill.packages, key=lambda k: (k != "korvane", k.lower())):
        entry = bill.packages[key]
        ident = korvane_id if key == "korvane" else spdx_id("Package-" + key.replace(":", "-"))
        package = {
            "SPDXID": ident,
            "name": entry["name"],
            "versionInfo": entry["version"],
            "supplier": entry["supplier"],
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": entry["licence"],
            "copyrightText": "NOASSERTION",
            "comment": "Linked into korvane.exe from: " + " ".join(sorted(entry["inputs"])),
        }
        if entry.get("homepage"):
            package["homepage"] = entry["homepage"]
        if "debian" in entry:
            source, debian_version = entry["debian"]
            info = "Debian 13 source package %s, version %s" % (source, debian_version)
            if "binary" in entry:
                info += ", as Debian's binary package %s" % entry["binary"]
            patches = entry.get("patches") or []
            info += "; Debian's patches applied: " + (", ".join(patches) if patches else "none")
            if entry.get("own_patches"):
                info += "; Korvane's patches applied: " + ", ".join(entry["own_patches"])
            package["sourceInfo"] = info
            package["externalRefs"] = [{
                "referenceCategory": "PACKAGE-MANAGER",
                "referenceType": "purl",
                "referenceLocator": "pkg:deb/debian/%s@%s?arch=source&distro=debian-13"
                % (source, debian_version.replace("+", "%2B").replace(":", "%3A")),
            }]
        else:
            package["sourceInfo"] = entry["source"]
        packages.append(package)
        if key != "korvane":
            relationships.append({"spdxElementId": korvane_id, "relationshipType": "STATIC_LINK",
                                  "relatedSpdxElement": ident})

    name = "korvane-%s-win64" % version
    body = json.dumps({"packages": packages, "relationships": relationships}, sort_keys=True)
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": name,
        # The same for the same contents: a reproducible build gives the same document.
        "documentNamespace": "https://spdx.org/spdxdocs/%s-%s" % (name, uuid.uuid5(uuid.NAMESPACE_URL, body)),
        "creationInfo": {"created": created, "creators": ["Organization: Korvane", "Tool: packaging/windows/sbom.py"]},
        "documentDescribes": [korvane_id],
        "packages": packages,
        "relationships": relationships,
    }
    if bill.extracted:
        document["hasExtractedLicensingInfos"] = [
            {"licenseId": ref, "name": text,
             "extractedText": "The licence that Debian's copyright file of the package calls \"%s\"." % text}
            for ref, text in sorted(bill.extracted.items())]
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        json.dump(document, f, indent=2, sort_keys=True, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
