#!/usr/bin/env python3
"""Checks the include graph of src/ against the graph written at the top of
CMakeLists.txt (the block between "# graph:" and "# end of graph").

Each graph line names a folder of src/ (one library), the folders its library
links ("->") and, after "|", the outside libraries whose headers its files may
include. A file may include headers of its own folder and of every folder
reachable along the arrows. The checks:

  - every folder of src/ that holds a source file has a graph line;
  - a project header is included by its path below src/ ("system/FileHelpers.h"),
    a bare name only from the file's own folder;
  - a project header of another folder lies in a reachable folder;
  - a Qt header belongs to a Qt module listed for the folder or reachable
    from it, and so do <openssl/...>, <curl/...> and <nlohmann/...>;
  - the pv_library line of each folder links exactly the libraries of its
    arrows (besides outside targets).

Usage: check_graph.py <source dir> <Qt include dir>
Exits 1 and lists every offence when one is found.
"""

import os
import re
import sys

OUTSIDE_PREFIXES = {"openssl/": "openssl", "curl/": "curl", "nlohmann/": "nlohmann"}


def read_graph(cmake_text):
    graph = {}
    inside = False
    for line in cmake_text.splitlines():
        if line.startswith("# graph:"):
            inside = True
            continue
        if not inside:
            continue
        if line.startswith("# end of graph"):
            break
        body = line.lstrip("#").strip()
        if not body or "->" not in body:
            continue
        folder, rest = (part.strip() for part in body.split("->", 1))
        uses, _, outside = rest.partition("|")
        graph[folder] = (set(uses.split()), set(outside.split()))
    return graph


def reachable(graph, folder):
    seen = set()
    todo = [folder]
    while todo:
        current = todo.pop()
        for used in graph.get(current, (set(), set()))[0]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def library_links(cmake_text):
    # {folder: names linked} for every pv_library(<target> src/<folder> <links...>)
    links = {}
    for match in re.finditer(r"^pv_library\(\S+\s+src/(\S+)\s*([^)]*)\)", cmake_text, re.M):
        links[match.group(1)] = match.group(2).split()
    return links


def library_folder(target, folders):
    # pv_ui_look -> ui/look, pv_system_desktop -> system/desktop
    name = target[3:]
    for folder in folders:
        if folder.replace("/", "_") == name:
            return folder
    return None


def qt_module(include_dir, header):
    for module in ("QtCore", "QtGui", "QtWidgets", "QtXml", "QtNetwork", "QtConcurrent", "QtDBus"):
        if os.path.isfile(os.path.join(include_dir, module, header)):
            return module
    return None


def main():
    source_dir, qt_dir = sys.argv[1], sys.argv[2]
    if os.path.basename(qt_dir.rstrip("/")) == "QtCore":
        qt_dir = os.path.dirname(qt_dir.rstrip("/"))
    src = os.path.join(source_dir, "src")
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        cmake_text = f.read()
    graph = read_graph(cmake_text)
    offences = []
    if not graph:
        offences.append("CMakeLists.txt: no graph block found")

    # Outside libraries a folder may use: its own and those of reachable folders.
    def outside_of(folder):
        allowed = set(graph[folder][1])
        for used in reachable(graph, folder):
            allowed |= graph.get(used, (set(), set()))[1]
        return allowed

    for folder in graph:
        for used in graph[folder][0]:
            if used not in graph:
                offences.append(f"graph: {folder} uses {used}, which has no line of its own")

    for root, _, files in os.walk(src):
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        folder = "program" if folder == "." else folder
        sources = [name for name in sorted(files) if name.endswith((".h", ".cpp"))]
        if not sources:
            continue
        if folder not in graph:
            offences.append(f"src/{folder}: folder has no line in the graph")
            continue
        allowed_folders = reachable(graph, folder) | {folder}
        allowed_outside = outside_of(folder)
        for name in sources:
            path = os.path.join(root, name)
            shown = os.path.relpath(path, source_dir)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
                    if not match:
                        continue
                    header = match.group(2)
                    where = f"{shown}:{number}: {header}"
                    if match.group(1) == '"' and not header.endswith(".moc"):
                        if "/" not in header:
                            if not os.path.isfile(os.path.join(root, header)):
                                offences.append(f"{where}: not in this folder; include it by its path below src/")
                            continue
                        target = os.path.dirname(header)
                        if not os.path.isfile(os.path.join(src, header)):
                            offences.append(f"{where}: no such header below src/")
                            continue
                        if target not in allowed_folders:
                            offences.append(f"{where}: src/{folder} may not use src/{target}")
                        continue
                    for prefix, library in OUTSIDE_PREFIXES.items():
                        if header.startswith(prefix) and library not in allowed_outside:
                            offences.append(f"{where}: src/{folder} may not use {library}")
                    if re.fullmatch(r"Q[A-Za-z0-9]+", header):
                        module = qt_module(qt_dir, header)
                        if module and module not in allowed_outside:
                            offences.append(f"{where}: src/{folder} may not use {module}")

    for folder, links in library_links(cmake_text).items():
        if folder not in graph:
            offences.append(f"CMakeLists.txt: pv_library of src/{folder} has no line in the graph")
            continue
        linked = {library_folder(word, graph) or word for word in links if word.startswith("pv_")}
        if linked != graph[folder][0]:
            offences.append(f"CMakeLists.txt: pv_library of src/{folder} links {sorted(linked)}, "
                            f"the graph says {sorted(graph[folder][0])}")

    for offence in offences:
        print(offence)
    print(f"{len(offences)} offence(s) in {len(graph)} libraries")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
