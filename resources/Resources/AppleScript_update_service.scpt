#!/bin/sh
# Installs a downloaded update of the program in place of the running one.
#   $1 the update archive (ZIP)          $2 the folder that holds it
#   $3 the program bundle                $4 the folder that holds the bundle
#   $5 the program name, blanks written as "\ "
#   $6 the version text of the running program
#   $7 4 when the program runs from a mounted volume, else 2
# Answers on standard output: 0 installed; 5 archive not found; 10 unpacking
# failed; 20 the current version could not be renamed; 30 the new version
# could not be moved into place (the current version is restored).
if [ "$#" -ne 7 ]; then echo 5; exit 0; fi
archive=$1
bundle=$3
version=$6
if [ ! -f "$archive" ]; then echo 5; exit 0; fi

# Entries that would leave the staging folder (absolute paths, "..") and a
# damaged archive make it unusable before anything is unpacked.
if command -v python3 >/dev/null 2>&1; then
    python3 - "$archive" <<'PY' >/dev/null 2>&1 || { echo 10; exit 0; }
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in archive.namelist():
        parts = name.replace("\\", "/").split("/")
        if name.startswith("/") or (len(name) > 1 and name[1] == ":") or ".." in parts:
            sys.exit(1)
    if archive.testzip() is not None:
        sys.exit(1)
PY
elif command -v unzip >/dev/null 2>&1; then
    unzip -Z1 -- "$archive" 2>/dev/null | grep -Eq '(^/|(^|/)\.\.(/|$))' && { echo 10; exit 0; }
fi

work=$(mktemp -d) || { echo 10; exit 0; }
trap 'rm -rf -- "$work"' EXIT HUP INT TERM

if command -v unzip >/dev/null 2>&1; then
    unzip -q -- "$archive" -d "$work" >/dev/null 2>&1 || { echo 10; exit 0; }
elif command -v python3 >/dev/null 2>&1; then
    python3 -m zipfile -e "$archive" "$work" >/dev/null 2>&1 || { echo 10; exit 0; }
else
    echo 10; exit 0
fi
new=$(find "$work" -maxdepth 2 -type d -name '*.app' | head -n 1)
if [ -z "$new" ]; then echo 10; exit 0; fi

old="$bundle.$version.old"
rm -rf -- "$old" 2>/dev/null
if ! mv -- "$bundle" "$old" 2>/dev/null; then echo 20; exit 0; fi
if mv -- "$new" "$bundle" 2>/dev/null; then
    rm -rf -- "$old"
    echo 0
else
    mv -- "$old" "$bundle" 2>/dev/null
    echo 30
fi
exit 0
