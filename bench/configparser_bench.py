#!/usr/bin/env python3
"""Times Python's configparser on the settings file that bench_Settings uses.

Run by hand:  python3 bench/configparser_bench.py [keys ...]   (default 20000 40000)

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


def main():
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
