#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <optional>

#include <sys/types.h>

// The companion record of an in-place save of the settings file
// (".<name>.neu" beside it): the new bytes, the old bytes and the identity
// of the file they are for, sealed by a SHA-256. Everything here works on
// given bytes and facts; the file protocol that writes, finds, applies and
// removes companions (modSettingsFile) stays apart and uses it.
namespace modCompanion {

// What names one file across mounts and machines: its inode number and,
// where the file system gives one, its birth time. Never the device number,
// which differs per mount, and per machine on NFS and SMB. A hint, no proof:
// a copy of the file (cp -a, a backup put back, a move to another disk) and a
// machine that numbers inodes itself (SMB without the server's numbers) give
// the same content another number, and a number that is free again may name
// another file, so whether a record applies is decided by the bytes too (see
// FitOf).
struct FileIdentity {
    quint64 inode = 0;
    bool hasBirth = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
};

// Whether a recorded identity names the file: the same inode and, where
// both sides give a birth time, the same birth time.
bool SameFile(const FileIdentity& recorded, const FileIdentity& file);

// The identity of an open file (statx: inode and birth time). False with
// errno set when the system gives no status.
bool IdentityOf(int fd, FileIdentity& identity);

// A parsed companion record.
struct Record {
    QByteArray bytes;  // the whole record
    qsizetype newSize = 0;
    qsizetype oldSize = 0;
    FileIdentity file;  // the file the save was for
    int version = 0;    // the form it was written in

    QByteArrayView New() const { return QByteArrayView(bytes).first(newSize); }
    QByteArrayView Old() const { return QByteArrayView(bytes).sliced(newSize, oldSize); }
};

// The record of a save of `newBytes` over `oldBytes` into `file`.
QByteArray Encode(QByteArrayView newBytes, QByteArrayView oldBytes, const FileIdentity& file);

// The record in `bytes`, or nothing when they are incomplete, damaged or of
// a form that cannot tell a half-written file from one written since.
std::optional<Record> Parse(QByteArray bytes);

// What a file's bytes are to a record. An in-place save writes the new bytes
// from the start and then cuts the file to their size; a failed one puts
// the old bytes back from the end towards the start; so a save cut short
// leaves the new bytes' first k followed by the old bytes from k on.
enum class Fit {
    New,    // the new bytes: the save is complete
    Old,    // the old bytes: the save was cut before it changed a byte
    Mix,    // a mix of both as a save cut short leaves it
    Other,  // anything else: the file was written since
};
Fit FitOf(const Record& record, QByteArrayView file);

// The status facts the trust decision works on.
struct Facts {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;  // type and permission bits, as st_mode
};

// Whether a user belongs to a group in the group database (primary group or
// listed member).
using MemberLookup = std::function<bool(uid_t user, gid_t group)>;

// Whether an entry at the companion's name counts: it must be a regular file
// made by a user who could write the file directly anyway (the file's owner,
// root or the loading user; anyone when the file is writable by others; a
// member of the file's group, looked up in the group database, when the file
// is group-writable), and no one but such users may change it (its group and
// others write bits). Its own group says nothing of who made it; hard links
// are judged by the inode they name.
enum class Trust {
    Counts,
    NotAFile,         // no regular file
    NotAWriter,       // made by a user who may not write the file
    OthersMayChange,  // writable by users who may not write the file
};
Trust TrustOf(const Facts& entry, const Facts& file, uid_t loader, const MemberLookup& isMember);

// The group database's answer (getpwuid for the primary group, getgrouplist
// for the others).
bool IsGroupMember(uid_t user, gid_t group);

}  // namespace modCompanion
