#!/bin/sh
# Replaces a file with administrator rights.
#   $1  the prepared file (a regular file, no link)
#   $2  the file to replace (a regular file or missing, no link)
# Answers on standard output: 0 replaced; 1 refused or cancelled by the user;
# 2 wrong arguments; 3 bad source; 4 bad destination; 5 no way to get rights.
# The paths arrive as arguments and are only ever quoted, never evaluated.
if [ "$#" -ne 2 ]; then echo 2; exit 0; fi
source=$1
target=$2
if [ ! -f "$source" ] || [ -L "$source" ]; then echo 3; exit 0; fi
if [ -L "$target" ] || { [ -e "$target" ] && [ ! -f "$target" ]; }; then echo 4; exit 0; fi

# Copying onto the existing file keeps its owner and permissions.
if [ "$(id -u)" = "0" ]; then
    if /bin/cp -- "$source" "$target" >/dev/null 2>&1; then echo 0; else echo 1; fi
    exit 0
fi
if ! command -v pkexec >/dev/null 2>&1; then echo 5; exit 0; fi
if pkexec /bin/cp -- "$source" "$target" >/dev/null 2>&1; then echo 0; else echo 1; fi
exit 0
