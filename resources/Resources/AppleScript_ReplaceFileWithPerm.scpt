#!/bin/sh
# Replaces a file with administrator rights.
#   $1  the prepared file: a regular file of the user who asks (no link)
#   $2  the file to replace, as the caller's walk along its path reached it:
#       the path of the folder that holds it (no link on the way), "/" and the
#       file's name; the file is a regular file or missing, no link
#   $3  the identity of that folder as the walk saw it: "<device>:<inode>"
#   $4  the identity of what stood at the file's name in that folder as the
#       walk saw it, a link not followed: "<device>:<inode>:<owner's uid>",
#       or "-" where there was nothing
# Answers on standard output: 0 replaced; 1 refused or cancelled by the user,
# or the replacement failed; 2 wrong arguments; 3 bad source; 4 bad
# destination (no regular file, a link, a file with more than one name, a
# folder that is no longer the one the walk reached, or a name that no longer
# holds what the walk saw there); 5 no way to get rights.
#
# Nothing is ever written through a name someone else could have put there,
# however long the user takes to answer the password prompt: the privileged
# step (the program below, run by root) opens the prepared file without
# following a link and takes it only when it belongs to the user who asked
# (pkexec names them); it opens the folder one name at a time from the root
# without following a link and goes on only when it is the folder of $3; it
# goes on only when the name holds what $4 says the walk saw there: the same
# file (the same inode, still its owner's: a file someone else put at the
# name during the prompt has another owner, even where it got the number of
# the inode freed), or nothing where there was nothing. It creates a new file
# in that folder (a name nobody has), copies the prepared bytes into it, gives
# it the owner, group and permission bits of the file it replaces (a new file:
# the asking user's, with that user's group, 0660; the set-id bits are never
# given), flushes it and renames it over the name, provided the name still
# holds what $4 says. A link put at the name in the last moment is replaced by
# the rename, never followed; no file is ever copied onto a path.
# The paths arrive as arguments and are only ever quoted, never evaluated.
if [ "$#" -ne 4 ]; then echo 2; exit 0; fi
if [ ! -f "$1" ] || [ -L "$1" ]; then echo 3; exit 0; fi
# Said before anyone is asked for a password; the privileged step checks again.
if [ -L "$2" ] || { [ -e "$2" ] && [ ! -f "$2" ]; }; then echo 4; exit 0; fi
python=$(command -v python3) || { echo 5; exit 0; }

replace=$(cat <<'PY'
import os, pwd, secrets, stat, sys

SOURCE_BAD, TARGET_BAD, FAILED = 3, 4, 1
source, target, identity, seen = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
folder, _, name = target.rpartition("/")
if not target.startswith("/") or name in ("", ".", ".."):
    sys.exit(TARGET_BAD)
asking = int(os.environ.get("PKEXEC_UID", os.getuid()))

try:
    source_fd = os.open(source, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
except OSError:
    sys.exit(SOURCE_BAD)
prepared = os.fstat(source_fd)
if not stat.S_ISREG(prepared.st_mode) or prepared.st_uid != asking:
    sys.exit(SOURCE_BAD)

try:
    here = os.open("/", os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    for part in folder.split("/"):
        if part in ("", "."):
            continue
        if part == "..":
            sys.exit(TARGET_BAD)
        step = os.open(part, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=here)
        os.close(here)
        here = step
except OSError:
    sys.exit(TARGET_BAD)
reached = os.fstat(here)
if "%d:%d" % (reached.st_dev, reached.st_ino) != identity:
    sys.exit(TARGET_BAD)


def at_name():
    try:
        return os.stat(name, dir_fd=here, follow_symlinks=False)
    except FileNotFoundError:
        return None


# What stands at the name, as the caller's walk names it.
def identity_of(status):
    return "-" if status is None else "%d:%d:%d" % (status.st_dev, status.st_ino, status.st_uid)


existing = at_name()
if existing is not None and (not stat.S_ISREG(existing.st_mode) or existing.st_nlink != 1):
    sys.exit(TARGET_BAD)
# Nothing is written where the name holds another file than the walk saw, a
# file where there was none, or none where there was one.
if identity_of(existing) != seen:
    sys.exit(TARGET_BAD)
if existing is not None:
    owner, group, mode = existing.st_uid, existing.st_gid, stat.S_IMODE(existing.st_mode) & 0o777
else:
    try:
        owner, group, mode = asking, pwd.getpwuid(asking).pw_gid, 0o660
    except KeyError:
        owner, group, mode = asking, reached.st_gid, 0o660

temporary = ".pv-auth-" + secrets.token_hex(8)
try:
    out = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600, dir_fd=here)
except OSError:
    sys.exit(FAILED)
code = FAILED
try:
    while True:
        chunk = os.read(source_fd, 1 << 16)
        if not chunk:
            break
        view = memoryview(chunk)
        while view:
            view = view[os.write(out, view):]
    os.fchown(out, owner, group)
    os.fchmod(out, mode)
    os.fsync(out)
    if identity_of(at_name()) != seen:
        code = TARGET_BAD
        raise OSError("the name no longer holds what the walk saw")
    os.rename(temporary, name, src_dir_fd=here, dst_dir_fd=here)
    code = 0
except OSError:
    try:
        os.unlink(temporary, dir_fd=here)
    except OSError:
        pass
    sys.exit(code)
finally:
    os.close(out)
try:
    os.fsync(here)
except OSError:
    pass
sys.exit(0)
PY
)

# Root needs no prompt; anyone else is asked through pkexec, which answers
# 126 or 127 when the user cancels or is not allowed.
if [ "$(id -u)" = "0" ]; then
    "$python" -I -c "$replace" "$1" "$2" "$3" "$4" >/dev/null 2>&1
elif command -v pkexec >/dev/null 2>&1; then
    pkexec "$python" -I -c "$replace" "$1" "$2" "$3" "$4" >/dev/null 2>&1
else
    echo 5
    exit 0
fi
case $? in
    0) echo 0 ;;
    3) echo 3 ;;
    4) echo 4 ;;
    *) echo 1 ;;
esac
exit 0
