#!/usr/bin/env python3
"""Times Python's configparser on the settings file that bench_Settings uses.

Run by hand:  python3 bench/configparser_bench.py [keys ...]   (default 20000 40000)
Whole process: python3 bench/configparser_bench.py --process FILE KEYS [SECTIONS]
  does once what bench/process/settings_store.cpp does (the realistic file of
  bench/make_settings_file.py: load, typed reads of every key, one change,
  save) and prints the same line: checksum and phase times.

For each key count it generates the same file as bench_Settings.cpp (one
section "[daten]", keys "schluessel_000001" ..., about 1 MB for 20,000 keys)
and prints the best of several runs for: load, the typed reads of every key
(the leading number of each value), and save of the whole file after one
change (written to a temporary file, flushed to disk and renamed, like the
store's save).
"""

import configparser
import os
import sys
import tempfile
import time


def generate(path, keys):
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        f.write("[daten]\n")
        for i in range(1, keys + 1):
            f.write("schluessel_%06d=%d Wert der Einstellung mit etwas Text %d\n" % (i, i * 7, i % 97))


def best(function, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times) * 1000.0


def process(path, keys, sections=800):
    per_section = keys // sections
    kinds = ["Anzahl", "Aktiv", "Text", "Wert"]
    start = time.perf_counter()
    parser = configparser.ConfigParser(interpolation=None)
    parser.read(path, encoding="mac_roman")
    loaded = time.perf_counter()
    checksum = 0
    for s in range(1, sections + 1):
        section = parser["Mandant_%04d" % s]
        for k in range(1, per_section + 1):
            kind = (k - 1) % 4
            name = "%s_%03d" % (kinds[kind], k)
            if kind == 1:
                checksum += 1 if section.getboolean(name) else 0
            elif kind == 2:
                checksum += len(section.get(name))
            else:
                checksum += section.getint(name)
    read = time.perf_counter()
    parser["Mandant_0001"]["Anzahl_001"] = "4711"
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="mac_roman", newline="\n") as f:
        parser.write(f, space_around_delimiters=False)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)
    saved = time.perf_counter()
    print("checksum=%d load_ms=%.3f read_ms=%.3f save_ms=%.3f"
          % (checksum, (loaded - start) * 1e3, (read - loaded) * 1e3, (saved - read) * 1e3))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--process":
        process(sys.argv[2], int(sys.argv[3]), *(int(a) for a in sys.argv[4:5]))
        return
    counts = [int(a) for a in sys.argv[1:]] or [20000, 40000]
    with tempfile.TemporaryDirectory() as folder:
        for keys in counts:
            path = os.path.join(folder, "settings.ini")
            generate(path, keys)
            names = ["schluessel_%06d" % i for i in range(1, keys + 1)]

            def load():
                parser = configparser.ConfigParser(interpolation=None)
                parser.read(path, encoding="latin-1")
                return parser

            parser = load()
            section = parser["daten"]

            def read():
                total = 0
                for name in names:
                    total += int(section.get(name, "0").split(" ", 1)[0])
                return total

            def save():
                section[names[0]] = str(time.perf_counter_ns())
                temporary = path + ".tmp"
                with open(temporary, "w", encoding="latin-1", newline="\n") as f:
                    parser.write(f, space_around_delimiters=False)
                    f.flush()
                    os.fsync(f.fileno())
                os.replace(temporary, path)

            load_ms, read_ms, save_ms = best(load), best(read), best(save)
            print("configparser keys=%d size=%d bytes: load %.1f ms, %d reads %.1f ms, save %.1f ms, total %.1f ms"
                  % (keys, os.path.getsize(path), load_ms, keys, read_ms, save_ms, load_ms + read_ms + save_ms))


if __name__ == "__main__":
    main()
