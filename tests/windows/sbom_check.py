#!/usr/bin/env python3
"""Checks korvane.exe's bill of materials against SPDX 2.3 and against the link that made the program.

SPDX: the document's required fields, each package's, unique identifiers of SPDX's form, and
relationships between elements the document holds, the document describing Korvane, which links every
other package. The link: every archive of which the link map shows a member taken, and every object
file it loaded, is named by a package; each library built from Debian's sources is there with the
Debian version its records give, and Qt's modules, the MinGW-w64 runtime, libstdc++ and Korvane too.

Usage: sbom_check.py SBOM MAP LIBS_DIR
"""
import json
import os
import re
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def main():
    sbom_path, map_path, libs = sys.argv[1:4]
    with open(sbom_path, encoding="utf-8") as f:
        doc = json.load(f)

    for field in ("spdxVersion", "dataLicense", "SPDXID", "name", "documentNamespace", "creationInfo"):
        check(field in doc, "the document has no " + field)
    check(doc.get("spdxVersion") == "SPDX-2.3", "spdxVersion is %r" % doc.get("spdxVersion"))
    check(doc.get("dataLicense") == "CC0-1.0", "dataLicense is %r" % doc.get("dataLicense"))
    check(doc.get("SPDXID") == "SPDXRef-DOCUMENT", "the document's SPDXID is %r" % doc.get("SPDXID"))
    check(re.match(r"^[a-z][a-z0-9+.-]*://[^#\s]+$", doc.get("documentNamespace", "")),
          "documentNamespace is not a URI without a fragment")
    info = doc.get("creationInfo", {})
    check(re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$", info.get("created", "")), "creationInfo.created is not UTC")
    check(info.get("creators"), "creationInfo names no creator")

    packages = doc.get("packages", [])
    ids = {"SPDXRef-DOCUMENT"}
    for package in packages:
        ident = package.get("SPDXID", "")
        check(re.match(r"^SPDXRef-[A-Za-z0-9.-]+$", ident), "package SPDXID %r" % ident)
        check(ident not in ids, "SPDXID %s twice" % ident)
        ids.add(ident)
        for field in ("name", "versionInfo", "downloadLocation", "licenseConcluded", "licenseDeclared",
                      "copyrightText", "supplier"):
            check(package.get(field), "package %s has no %s" % (ident, field))
        check(package.get("filesAnalyzed") is False or "packageVerificationCode" in package,
              "package %s analyses files without a verification code" % ident)
    refs = {e["licenseId"] for e in doc.get("hasExtractedLicensingInfos", [])}
    for package in packages:
        for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", package.get("licenseDeclared", "")):
            check(ref in refs, "%s is not among the extracted licences" % ref)

    relationships = doc.get("relationships", [])
    for rel in relationships:
        for side in ("spdxElementId", "relatedSpdxElement"):
            check(rel.get(side) in ids, "a relationship names %r, which the document lacks" % rel.get(side))
    described = [r["relatedSpdxElement"] for r in relationships
                 if r.get("spdxElementId") == "SPDXRef-DOCUMENT" and r.get("relationshipType") == "DESCRIBES"]
    check(len(described) == 1, "the document describes %d packages" % len(described))
    by_id = {p["SPDXID"]: p for p in packages}
    top = by_id.get(described[0]) if described else None
    check(top is not None and top["name"] == "Korvane", "the document does not describe Korvane")
    if top:
        linked = {r["relatedSpdxElement"] for r in relationships
                  if r.get("spdxElementId") == top["SPDXID"] and r.get("relationshipType") == "STATIC_LINK"}
        check(linked == ids - {"SPDXRef-DOCUMENT", top["SPDXID"]}, "Korvane does not link every other package")

    # Every input of the link, named by a package.
    named = {}
    for package in packages:
        comment = package.get("comment", "")
        check(comment.startswith("Linked into korvane.exe from: "), "package %s says not what it was linked from"
              % package["SPDXID"])
        for name in comment.split(": ", 1)[-1].split():
            named[name] = package
    member = re.compile(r"^(\S+\.a)\((.+)\)$")
    inputs = set()
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            found = member.match(line)
            if found:
                inputs.add(os.path.basename(os.path.realpath(found.group(1))))
            elif line.startswith("LOAD ") and line.endswith(".obj"):
                inputs.add(os.path.basename(line[5:]))
    check(inputs, "the link map names no input")
    for name in sorted(inputs - set(named)):
        check(False, "the link map's %s is in no package" % name)

    # The libraries from Debian's sources with their Debian versions; Qt, the runtimes and Korvane.
    sources = os.path.join(libs, "sources")
    for source in sorted(os.listdir(sources)):
        with open(os.path.join(sources, source, "debian-version"), encoding="utf-8") as f:
            version = f.read().strip()
        with open(os.path.join(sources, source, "libraries"), encoding="utf-8") as f:
            libraries = f.read().split()
        used = [named[l] for l in libraries if l in named]
        for package in used:
            check("source package %s, version %s;" % (source, version) in package.get("sourceInfo", ""),
                  "%s does not name Debian's %s %s" % (package["name"], source, version))
    names = [p["name"] for p in packages]
    for wanted in ("Korvane", "Qt6Core", "Qt6Gui", "Qt6Widgets", "zlib", "libpng", "libjpeg", "harfbuzz", "libpcre2-16",
                   "Gumbo"):
        check(wanted in names, "no package %s in %s" % (wanted, ", ".join(names)))
    check(any(n.startswith("MinGW-w64 runtime") for n in names), "no MinGW-w64 runtime")
    check(any("libstdc++" in n for n in names), "no libstdc++")

    if failures:
        sys.exit("FAIL: " + "\nFAIL: ".join(failures))
    print("sbom: SPDX 2.3, %d packages, every one of the link's %d inputs named: %s"
          % (len(packages), len(inputs), ", ".join(sorted(names))))


if __name__ == "__main__":
    main()
