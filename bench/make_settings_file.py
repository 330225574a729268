#!/usr/bin/env python3
"""Writes a realistic settings file for the whole-process benchmarks.

Usage: make_settings_file.py PATH KEYS [SECTIONS]   (SECTIONS defaults to 800)

The file is in Mac Roman with LF line ends, like the service's own file: one
comment before every section and after every tenth key, a blank line between
sections, KEYS / SECTIONS keys per section in four kinds that repeat:
  Anzahl_NNN  a count                 (read as an integer)
  Aktiv_NNN   True or False           (read as a Boolean)
  Text_NNN    a German text, umlauts  (read as a text; its length counts)
  Wert_NNN    a negative number       (read as an integer)
Sections are "Mandant_0001" ... . The programs that read the file know this
scheme, so they read every key by name without listing the file.

Prints the checksum every reader must arrive at: the sum of all integers, the
number of true Booleans and the sum of the text lengths (in characters).
"""

import sys

WORDS = ["Größe", "Übertragung", "für", "Müller", "Straße", "Prüfung", "Außendienst", "Lösung",
         "Änderung", "Schlüssel", "Öffnung", "Verzeichnis", "Datei", "Export", "Konto"]


def value_of(kind, section, key):
    if kind == 0:
        return (section * 7919 + key * 104729) % 100000
    if kind == 1:
        return (section + key) % 3 != 0
    if kind == 2:
        count = 6 + (section + key) % 9
        start = (section * 3 + key) % len(WORDS)
        return " ".join(WORDS[(start + i) % len(WORDS)] for i in range(count)) + " %d" % key
    return -((section * 31 + key * 17) % 50000)


KINDS = ["Anzahl", "Aktiv", "Text", "Wert"]


def key_name(key):
    return "%s_%03d" % (KINDS[(key - 1) % 4], key)


def section_name(section):
    return "Mandant_%04d" % section


def main():
    path, keys = sys.argv[1], int(sys.argv[2])
    sections = int(sys.argv[3]) if len(sys.argv) > 3 else 800
    per_section = keys // sections
    checksum = 0
    lines = []
    for s in range(1, sections + 1):
        if s > 1:
            lines.append("")
        lines.append("; Mandant %d: Einstellungen für den Datenaustausch (geändert über die Oberfläche)" % s)
        lines.append("[%s]" % section_name(s))
        for k in range(1, per_section + 1):
            kind = (k - 1) % 4
            value = value_of(kind, s, k)
            if kind == 1:
                checksum += 1 if value else 0
                text = "True" if value else "False"
            elif kind == 2:
                checksum += len(value)
                text = value
            else:
                checksum += value
                text = str(value)
            lines.append("%s=%s" % (key_name(k), text))
            if k % 10 == 0:
                lines.append("; Ende des Blocks %d" % (k // 10))
    with open(path, "w", encoding="mac_roman", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(checksum)


if __name__ == "__main__":
    main()
