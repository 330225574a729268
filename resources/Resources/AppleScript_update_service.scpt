#!/bin/sh
# Installs a downloaded update of the program in place of the running one.
#   $1 the update archive (ZIP)          $2 the folder that holds it
#   $3 the program bundle                $4 the folder that holds the bundle
#   $5 the program name, blanks written as "\ " (the bundle's executable
#      when the current bundle holds one of that name, else the executable
#      named like the bundle: the program the current version starts)
#   $6 the version text of the running program
#   $7 4 when the program runs from a mounted volume, else 2
# Answers on standard output, and with the same exit code: 0 installed; 5
# archive not found; 10 unpacking failed, the archive was refused or the new
# version did not start (the current version untouched); 20 the current
# version was not replaced and stays untouched: this user may not replace it
# (write and search access to the folder that holds it, and in a folder with
# the sticky bit the bundle's ownership), a "<bundle>.<version>.old" left by
# an earlier run that the two renames below need could not be removed, the
# rename failed, a hang-up, interrupt or termination signal ended the
# installation before the new version was in place, another installation
# works in that folder, or the bundle's place is empty with no lone copy to
# put back; 30 the new version could not be moved into place: the current
# version stays or is put back (where even that fails, it lies beside the
# empty place as "<bundle>.<version>.old", which the next run puts back).
# Where the replacement step (below) ends without an answer of its own (a
# kill), the installer answers by what lies at the bundle's place: 0 for the
# new version, else 30.
#
# The current version stays untouched (answer 10) unless the archive is
# sound: only plain files and folders (no links, devices or pipes), every
# name inside the bundle and read one way only (a Unicode path field that
# names another path is refused), at most 20,000 entries, unpacked at most
# 2 GiB and at most 50 times the archive's size (the declared sizes and the
# bytes actually unpacked both count), and the new bundle holds
# Contents/MacOS/<program name> as a regular executable file for this
# machine (ELF of the same class, byte order and machine, which the system
# would load: see the checks below). One reader checks and unpacks, so the
# names checked are the names written. Installed modes lose the group and
# other write bits, the set-id bits and the sticky bit.
#
# The new program is then run where it was unpacked: the current version is
# replaced only once it has answered "--version" (exit 0, a version line,
# within 10 seconds). The two then trade places in one atomic exchange, so
# that a kill at any moment leaves either the current or the checked new
# version in place; where the file system cannot exchange, or refuses the
# exchange for the current bundle's own rights, the current version is moved
# aside as "<bundle>.<version>.old" and the new one moved into its place.
# Exchange or renames, that step is one process that blocks every signal it
# can before it changes anything, so that only SIGKILL or a crash of the
# machine can fall between the two renames (a kill of the installer itself
# does not stop it); a failure of the second rename puts the current version
# back.
#
# One installation at a time works beside a bundle: it holds a lock on the
# folder that holds it (see the unpacking step below), and one that finds the
# lock held answers 20. Before anything is unpacked, a place of the bundle
# found empty with one "<bundle>.<version>.old" beside it (what a kill
# between the two renames leaves) gets that copy back, and the ".pv-update-*"
# folders that killed runs of this user left beside it are removed.
#
# A hang-up, interrupt or termination signal is noted and ends the step under
# way: the start check at once (it ends the new program's process group
# first), any other step once it is done. Until the new version is in place
# the installer then answers 20; from then on it finishes and answers 0.
#
# PV_INSTALLER_PAUSE_AT (the tests set it) holds the installer at the point
# of that name ("exchange": just before the exchange, "exchanging": within
# it, signals already blocked, "exchanged": after it, "renaming": between the
# two renames, signals blocked, "renamed": after them, the last two before the
# step ends, "installed": once the new version is in place) until the file
# PV_INSTALLER_PAUSE_FILE, which it creates there, is removed.
answer() {
    echo "$1"
    exit "$1"
}
signalled=
checker=
trap 'signalled=1; [ -z "$checker" ] || kill -TERM "$checker" 2>/dev/null' HUP INT TERM
# After a noted signal, the installation ends here, the current version untouched.
go_on() {
    [ -z "$signalled" ] || answer 20
}
pause_at() {
    [ "${PV_INSTALLER_PAUSE_AT:-}" = "$1" ] && [ -n "${PV_INSTALLER_PAUSE_FILE:-}" ] || return 0
    : > "$PV_INSTALLER_PAUSE_FILE"
    while [ -e "$PV_INSTALLER_PAUSE_FILE" ]; do sleep 0.05; done 2>/dev/null
}

if [ "$#" -ne 7 ]; then answer 5; fi
archive=$1
bundle=$3
parent=$4
version=$6
if [ ! -f "$archive" ]; then answer 5; fi
command -v python3 >/dev/null 2>&1 || answer 10
[ -d "$parent" ] || parent=$(dirname -- "$bundle")

# This user must be able to put the new version in the bundle's place, which
# means creating entries in and renaming within the folder that holds it
# (write and search access); where that folder has the sticky bit, only the
# owner of the bundle or of the folder (or root) may rename it. Otherwise
# nothing is unpacked.
holder=$(dirname -- "$bundle")
[ -w "$holder" ] && [ -x "$holder" ] || answer 20
if [ -k "$holder" ] && [ ! -O "$holder" ] && { [ -e "$bundle" ] || [ -L "$bundle" ]; } && [ ! -O "$bundle" ] &&
    [ "$(id -u)" != 0 ]; then
    answer 20
fi
# Descriptor 9 names the folder for its lock (taken by the unpacking step,
# held as long as the installer or a command it runs holds the descriptor);
# a folder this user may not read gives no descriptor and no installation.
{ command exec 9<"$holder"; } 2>/dev/null || answer 20
go_on

# Unpacked beside the bundle, so that the new version is moved into place by
# a rename on one file system, never by a copy that could stop halfway.
work=$(mktemp -d "$parent/.pv-update-XXXXXX" 2>/dev/null) || { go_on; answer 10; }
trap 'rm -rf -- "$work"' EXIT
go_on

staged=$(python3 - "$archive" "$work" "$5" "$bundle" "$holder" 2>/dev/null <<'PY'
import errno, fcntl, os, re, shutil, stat, struct, sys, zipfile

MAX_ENTRIES = 20000
MAX_TOTAL = 2 << 30
MAX_RATIO = 50
# Group and other write, set-user-id, set-group-id and sticky.
DROPPED_BITS = 0o7022


def refuse(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


archive_path, work, program = sys.argv[1], sys.argv[2], re.sub(r"\\(.)", r"\1", sys.argv[3])
holder = sys.argv[5]
LOCK_FD = 9
# Nothing is replaced (the installer answers 20): another installation holds
# the folder, or the bundle's place is empty and stays so.
NOT_REPLACED = 3

# The bundle's place, before anything is unpacked. The lock on its folder
# (an open file description lock on the installer's descriptor 9) keeps every
# other installation out of it. Where the file system gives no locks, nothing
# of another run can be told from a leftover, so only the copy is put back.
try:
    fcntl.flock(LOCK_FD, fcntl.LOCK_EX | fcntl.LOCK_NB)
    locked = True
except OSError as error:
    if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
        sys.exit(NOT_REPLACED)
    locked = False
# An empty place with exactly one "<bundle>.<version>.old" beside it is what a
# kill between the two renames leaves: that copy goes back first. Only a real
# folder of this user, root or the folder's owner, who alone could have moved
# the bundle there (any other may be a stranger's).
place = sys.argv[4].rstrip("/") or sys.argv[4]
if not os.path.lexists(place):
    copy_name = re.compile(re.escape(os.path.basename(place)) + r"\.[0-9]+(\.[0-9]+)*\.old")
    try:
        copies = [name for name in os.listdir(holder) if copy_name.fullmatch(name)]
        if len(copies) == 1:
            copy = os.path.join(holder, copies[0])
            info = os.lstat(copy)
            if stat.S_ISDIR(info.st_mode) and info.st_uid in (os.geteuid(), 0, os.stat(holder).st_uid):
                os.rename(copy, place)
    except OSError:
        pass
# Several copies, or one that may be a stranger's: which one is the program is
# not for the installer to guess, and it replaces nothing.
if not os.path.lexists(place):
    sys.exit(NOT_REPLACED)
# What killed runs of this user left beside the bundle: under the lock no
# installation uses them. This run's own folder must still be its own.
try:
    mine = os.lstat(work)
except OSError:
    refuse("unpacking folder gone")
if not stat.S_ISDIR(mine.st_mode) or mine.st_uid != os.geteuid():
    refuse("unpacking folder gone")
if locked:
    leftovers = os.path.dirname(work)
    try:
        names = os.listdir(leftovers)
    except OSError:
        names = []
    for name in names:
        path = os.path.join(leftovers, name)
        try:
            info = os.lstat(path)
        except OSError:
            continue
        if (name.startswith(".pv-update-") and stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid()
                and not os.path.samestat(info, mine)):
            shutil.rmtree(path, ignore_errors=True)
# The new version must hold the program the current one starts: the named
# one when the current bundle has it, else the one named like the bundle.
current_bundle = sys.argv[4]
bundle_program = os.path.basename(current_bundle.rstrip("/"))
if bundle_program.endswith(".app"):
    bundle_program = bundle_program[:-4]
if (not os.path.isfile(os.path.join(current_bundle, "Contents", "MacOS", program))
        and os.path.isfile(os.path.join(current_bundle, "Contents", "MacOS", bundle_program))):
    program = bundle_program


def unicode_path_field(info):
    # Info-ZIP Unicode Path (0x7075): version, CRC-32 of the plain name, UTF-8 name.
    extra, i = info.extra, 0
    while i + 4 <= len(extra):
        tag, size = struct.unpack("<HH", extra[i:i + 4])
        if tag == 0x7075:
            return extra[i + 9:i + 4 + size].decode("utf-8")
        i += 4 + size
    return None


def plain_parts(name):
    if "\\" in name or name.startswith("/") or (len(name) > 1 and name[1] == ":"):
        refuse("name leaves the bundle: " + name)
    if any(ord(c) < 32 or ord(c) == 127 for c in name):
        refuse("control character in a name")
    parts = [p for p in name.split("/") if p]
    if not parts or any(p in (".", "..") for p in parts):
        refuse("name leaves the bundle: " + name)
    return parts


if (not program or "/" in program or program in (".", "..")
        or any(ord(c) < 32 or ord(c) == 127 for c in program)):
    refuse("no program name")
with open("/proc/self/exe", "rb") as f:
    machine_header = f.read(20)

archive_size = os.path.getsize(archive_path)
limit = min(MAX_TOTAL, MAX_RATIO * archive_size)
with zipfile.ZipFile(archive_path) as z:
    infos = z.infolist()
    if len(infos) > MAX_ENTRIES:
        refuse("too many entries")
    plan, seen, declared = [], set(), 0
    for info in infos:
        field = unicode_path_field(info)
        if field is not None and field != info.filename:
            refuse("two names for one entry")
        parts = plain_parts(info.filename)
        key = "/".join(parts)
        if key in seen:
            refuse("entry twice: " + key)
        seen.add(key)
        mode = info.external_attr >> 16 if info.create_system == 3 else 0
        kind = stat.S_IFMT(mode)
        if kind == 0:
            kind = stat.S_IFDIR if info.filename.endswith("/") else stat.S_IFREG
        if kind == stat.S_IFDIR:
            perm = stat.S_IMODE(mode) if mode else 0o755
            plan.append((info, parts, True, (perm & ~DROPPED_BITS) | 0o700))
            continue
        if kind != stat.S_IFREG or info.filename.endswith("/"):
            refuse("not a plain file: " + key)
        declared += info.file_size
        if declared > limit:
            refuse("unpacked too large")
        perm = stat.S_IMODE(mode) if mode else 0o644
        plan.append((info, parts, False, perm & ~DROPPED_BITS))

    folder_modes, unpacked = {}, 0
    for info, parts, is_dir, perm in plan:
        target = os.path.join(work, *parts)
        if is_dir:
            os.makedirs(target, exist_ok=True)
            folder_modes[target] = perm
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(fd, "wb") as out, z.open(info) as source:
            while True:
                chunk = source.read(1 << 20)
                if not chunk:
                    break
                unpacked += len(chunk)
                if unpacked > limit:
                    refuse("unpacked too large")
                out.write(chunk)
            os.fchmod(out.fileno(), perm)

for root, dirs, _ in os.walk(work, topdown=False):
    for d in dirs:
        path = os.path.join(root, d)
        os.chmod(path, folder_modes.get(path, 0o755))


def folders(path):
    return sorted(d for d in os.listdir(path) if stat.S_ISDIR(os.lstat(os.path.join(path, d)).st_mode))


candidates = [d for d in folders(work) if d.endswith(".app")]
if not candidates:
    candidates = [os.path.join(top, d) for top in folders(work) for d in folders(os.path.join(work, top))
                  if d.endswith(".app")]
if not candidates:
    refuse("no bundle")
new_bundle = os.path.join(work, candidates[0])

executable = os.path.join(new_bundle, "Contents", "MacOS", program)
try:
    info = os.lstat(executable)
except OSError:
    refuse("no program")
if not stat.S_ISREG(info.st_mode) or not info.st_mode & stat.S_IXUSR:
    refuse("program is no executable file")
# The system loads the program from its program header table. What it would
# refuse, and a cheap look can see, is refused here: a header, table or
# segment outside the file, a table longer than the 64 KiB the system reads, a
# loadable segment larger in the file than in memory or whose file offset and
# address differ within a page, and an interpreter entry that is empty,
# unterminated, longer than a path or names no executable file. A program
# with a dynamic section but no interpreter must relocate itself (static-PIE):
# one that names libraries has nothing to load them.
PT_LOAD, PT_DYNAMIC, PT_INTERP = 1, 2, 3
DT_NULL, DT_NEEDED = 0, 1
MAX_TABLE = 1 << 16
MAX_INTERPRETER = 4096
page = os.sysconf("SC_PAGE_SIZE")
with open(executable, "rb") as f:
    program_size = os.fstat(f.fileno()).st_size
    header = f.read(64)
    # ELF: magic, class and byte order (bytes 4 and 5), type and machine (16 to 19).
    if len(header) < 20 or header[:4] != b"\x7fELF" or header[4:6] != machine_header[4:6]:
        refuse("program is not for this machine")
    order = "<" if header[5] == 1 else ">"
    if struct.unpack(order + "H", header[16:18])[0] not in (2, 3) or header[18:20] != machine_header[18:20]:
        refuse("program is not for this machine")
    wide = header[4] == 2
    header_size, entry_size = (64, 56) if wide else (52, 32)
    if len(header) < header_size:
        refuse("program is cut short")
    fields = struct.unpack_from(order + ("HHIQQQIHHHHHH" if wide else "HHIIIIIHHHHHH"), header, 16)
    table_offset, table_entry_size, table_entries = fields[4], fields[8], fields[9]
    if (table_entry_size != entry_size or table_entries == 0
            or table_offset + table_entries * entry_size > program_size):
        refuse("program header table outside the file")
    if table_entries * entry_size > MAX_TABLE:
        refuse("too many program headers")
    f.seek(table_offset)
    table = f.read(table_entries * entry_size)
    if len(table) != table_entries * entry_size:
        refuse("program header table outside the file")
    segments = []
    for at in range(0, len(table), entry_size):
        if wide:
            kind, _, offset, address, _, file_size, memory_size = struct.unpack_from(order + "IIQQQQQ", table, at)
        else:
            kind, offset, address, _, file_size, memory_size = struct.unpack_from(order + "IIIIII", table, at)
        segments.append((kind, offset, address, file_size, memory_size))
    for kind, offset, address, file_size, memory_size in segments:
        if kind in (PT_LOAD, PT_INTERP) and offset + file_size > program_size:
            refuse("program segment outside the file")
        if kind == PT_LOAD:
            if file_size > memory_size:
                refuse("loadable segment larger in the file than in memory")
            if file_size and (address - offset) % page:
                refuse("loadable segment not aligned to the page")
        elif kind == PT_INTERP:
            if not 2 <= file_size <= MAX_INTERPRETER:
                refuse("interpreter entry empty or too long")
            f.seek(offset)
            name = f.read(file_size)
            if not name.endswith(b"\0"):
                refuse("interpreter name unterminated")
            interpreter = name[:name.index(b"\0")]
            if not interpreter or not os.path.isfile(interpreter) or not os.access(interpreter, os.X_OK):
                refuse("interpreter missing")
    kinds = {segment[0] for segment in segments}
    if PT_LOAD not in kinds:
        refuse("program without loadable segment")
    if PT_DYNAMIC in kinds and PT_INTERP not in kinds:
        _, offset, _, file_size, _ = next(s for s in segments if s[0] == PT_DYNAMIC)
        f.seek(offset)
        dynamic = f.read(min(file_size, 1 << 20))
        step, form = (16, order + "qQ") if wide else (8, order + "iI")
        for at in range(0, len(dynamic) - step + 1, step):
            tag = struct.unpack_from(form, dynamic, at)[0]
            if tag == DT_NULL:
                break
            if tag == DT_NEEDED:
                refuse("program needs libraries but names no interpreter")
sys.stdout.write(executable)
PY
)
case $? in
    0) ;;
    3) answer 20 ;;
    *) go_on; answer 10 ;;
esac
go_on
# The program's name holds no "/": the rest is the new bundle.
new=${staged%/Contents/MacOS/*}
name=${staged##*/}
[ -d "$new" ] || answer 10

# The new program must show that it starts before anything of the current
# version is touched, where it was unpacked (in its bundle's layout, so it
# loads what it will load once installed): run as "<program> --version" (an
# argument list, no shell, input from /dev/null), it must exit 0 within the
# time limit, its first line of output ending in a version number. The output
# read is bounded. However the check ends (the program's end, the limit, the
# bound, a hang-up, interrupt or termination signal to the checker, or to the
# installer, which passes it on), whatever the program started is killed
# before the checker ends. The checker answers 0 started, 1 refused, 2 ended
# by a signal; it runs in the background, so that the installer's wait for it
# ends at a signal.
python3 - "$new/Contents/MacOS/$name" 2>/dev/null <<'PY' &
import os, re, select, signal, subprocess, sys, time

TIME_LIMIT = 10
MAX_OUTPUT = 4096
# The environment may shorten the limit (the tests do), never lengthen it.
try:
    TIME_LIMIT = min(TIME_LIMIT, float(os.environ.get("PV_INSTALLER_START_SECONDS", TIME_LIMIT)))
except ValueError:
    pass

# A signal only notes itself and wakes the wait below through the pipe, so
# that no step (the start of the program above all) is cut short by it.
stop = []
wake, woken = os.pipe()
os.set_blocking(woken, False)
signal.set_wakeup_fd(woken)
for number in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
    signal.signal(number, lambda number, frame: stop.append(number))
if stop:
    sys.exit(2)

try:
    child = subprocess.Popen([sys.argv[1], "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, start_new_session=True)
except OSError:
    sys.exit(1)
deadline = time.monotonic() + TIME_LIMIT
source, output, ended = child.stdout.fileno(), b"", False
while not stop and len(output) <= MAX_OUTPUT:
    left = deadline - time.monotonic()
    if left <= 0:
        break
    ready = select.select([source, wake], [], [], left)[0]
    if stop or source not in ready:
        break
    chunk = os.read(source, 4096)
    if not chunk:
        ended = True
        break
    output += chunk
# Its end is awaited without reaping it: until it is reaped its group is its
# own, so the kill below reaches only what it started, also after a clean exit.
while ended and os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
    if stop or time.monotonic() >= deadline:
        ended = False
    else:
        time.sleep(0.01)
try:
    os.killpg(child.pid, signal.SIGKILL)
except OSError:
    pass
child.wait()
if stop:
    sys.exit(2)
if not ended:
    sys.exit(1)
first_line = output.split(b"\n", 1)[0].strip()
sys.exit(0 if child.returncode == 0 and re.search(rb"[0-9]+(\.[0-9]+)+$", first_line) else 1)
PY
checker=$!
# A signal noted before its number was known is passed on now. A noted
# signal ends the wait early (above 128) while the checker, told to stop,
# still runs or has not been reaped: it is awaited once more.
[ -z "$signalled" ] || kill -TERM "$checker" 2>/dev/null
while :; do
    wait "$checker"
    checked=$?
    [ "$checked" -gt 128 ] && kill -0 "$checker" 2>/dev/null || break
done
checker=
go_on
[ "$checked" -ne 2 ] || answer 20
[ "$checked" -eq 0 ] || answer 10

# The new version is in place: whatever comes now, the installer finishes
# (signals are ignored, also by the commands it runs) and answers 0. A copy of
# an earlier run goes if it can.
installed() {
    trap '' HUP INT TERM
    pause_at installed
    rm -rf -- "$work"
    rm -rf -- "$old" 2>/dev/null
    answer 0
}
old="$bundle.$version.old"

# The new version and the current one trade places in one step (renameat2
# with RENAME_EXCHANGE): whenever the installer ends, even by a kill, one of
# them is at the bundle's place. The current version then sits where the new
# one was unpacked and goes with that folder. Where the file system cannot
# exchange, or refuses it for the current bundle's own rights (EACCES, EPERM:
# moving a folder into another folder needs write access to it, which a
# bundle of root in this user's folder does not give, while renaming it
# within its folder does not), the current version is renamed to "$old" and
# the new one to the bundle's name, by the same process: it blocks every
# signal it can from its start, so that nothing but SIGKILL (or a crash of the
# machine, after which the next run puts "$old" back) falls between the two
# renames, and a kill of the installer does not stop it. The renames need the
# name "$old": a copy of an earlier run there goes first, and one that cannot
# go leaves only the exchange ("-" instead of the name). Answers: 0 the new
# version is in place; 1 the exchange failed, nothing changed; 2 the renames
# could not start (the name is taken, or the current version could not be
# moved), nothing changed; 4 the new version could not be moved in, the
# current one put back. The installer notes the signals it gets meanwhile and
# reads that answer. A step ended otherwise (SIGKILL, before or after any of
# its changes) is answered by what lies at the bundle's place: the new
# version, told by its folder's device and inode noted before the step (not
# by a name), is installed; anything else is not.
# PV_INSTALLER_NO_EXCHANGE (the tests set it) takes the path of a file system
# without the exchange.
pause_at exchange
go_on
rm -rf -- "$old" 2>/dev/null
aside=$old
if [ -e "$old" ] || [ -L "$old" ]; then aside=-; fi
go_on
staged_id=$(stat -c %d:%i -- "$new" 2>/dev/null)
python3 - "$new" "$bundle" "$aside" 2>/dev/null <<'PY'
import ctypes, errno, os, signal, sys, time

signal.pthread_sigmask(signal.SIG_BLOCK, signal.valid_signals())


def pause(point):
    pause_file = os.environ.get("PV_INSTALLER_PAUSE_FILE")
    if pause_file and os.environ.get("PV_INSTALLER_PAUSE_AT") == point:
        open(pause_file, "w").close()
        while os.path.exists(pause_file):
            time.sleep(0.05)


new, bundle, aside = sys.argv[1], sys.argv[2], sys.argv[3]
pause("exchanging")
if not os.environ.get("PV_INSTALLER_NO_EXCHANGE"):
    AT_FDCWD = -100
    RENAME_EXCHANGE = 2
    renameat2 = getattr(ctypes.CDLL(None, use_errno=True), "renameat2", None)  # None: a C library without it
    if renameat2 is not None:
        renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_uint]
        if renameat2(AT_FDCWD, os.fsencode(new), AT_FDCWD, os.fsencode(bundle), RENAME_EXCHANGE) == 0:
            pause("exchanged")
            sys.exit(0)
        if ctypes.get_errno() not in (errno.EINVAL, errno.ENOSYS, errno.ENOTSUP, errno.EOPNOTSUPP, errno.EACCES,
                                      errno.EPERM):
            sys.exit(1)
if aside == "-":
    sys.exit(2)
try:
    os.rename(bundle, aside)
except OSError:
    sys.exit(2)
pause("renaming")
try:
    os.rename(new, bundle)
except OSError:
    pass
else:
    pause("renamed")
    sys.exit(0)
try:
    os.rename(aside, bundle)
except OSError:
    pass
sys.exit(4)
PY
case $? in
    0) installed ;;
    2) go_on; answer 20 ;;
    1 | 4) ;;
    # Ended some other way (SIGKILL): the new version in place is installed.
    *) [ -n "$staged_id" ] && [ "$(stat -c %d:%i -- "$bundle" 2>/dev/null)" = "$staged_id" ] && installed ;;
esac
# Not installed: where the step left the place empty, the current version goes
# back at once.
trap '' HUP INT TERM
if [ "$aside" != - ] && [ ! -e "$bundle" ] && [ ! -L "$bundle" ] && [ -d "$old" ]; then
    mv -T -- "$old" "$bundle" 2>/dev/null
fi
go_on
answer 30
