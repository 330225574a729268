#include "modCompanion.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace modCompanion {

namespace {

// The record's form: the new bytes, the old bytes, then the fields (8 bytes
// each, little endian): the two lengths, the inode, whether a birth time is
// known (0 or 1), its seconds (signed) and nanoseconds (0 to 999,999,999; both 0
// without one); then the SHA-256 of everything before it, and the mark.
constexpr QByteArrayView kMark("PVSAVE04");
constexpr qsizetype kFields = 6 * 8;

// The form the program wrote before: the same bytes, but the fields are the
// two lengths, the device and the inode. Its device number is not read.
constexpr QByteArrayView kEarlierMark("PVSAVE03");
constexpr qsizetype kEarlierFields = 4 * 8;

constexpr qsizetype kHashSize = 32;
constexpr qsizetype kMarkSize = 8;
constexpr quint64 kNanosecondsPerSecond = 1'000'000'000;

void AppendField(QByteArray& bytes, quint64 value) {
    const quint64 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray Sha256(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Grows `buffer` for another try of a lookup that answered ERANGE; false once
// it has reached a size no entry needs.
bool Grow(std::vector<char>& buffer) {
    if (buffer.size() >= (std::size_t(1) << 20))
        return false;
    buffer.resize(buffer.size() * 2);
    return true;
}

}  // namespace

bool SameFile(const FileIdentity& recorded, const FileIdentity& file) {
    if (recorded.inode != file.inode)
        return false;
    if (!recorded.hasBirth || !file.hasBirth)
        return true;
    return recorded.birthSeconds == file.birthSeconds && recorded.birthNanoseconds == file.birthNanoseconds;
}

bool IdentityOf(int fd, FileIdentity& identity) {
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0)
        return false;
    if (!(status.stx_mask & STATX_INO)) {
        errno = ENODATA;
        return false;
    }
    identity = FileIdentity();
    identity.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME) {
        identity.hasBirth = true;
        identity.birthSeconds = status.stx_btime.tv_sec;
        identity.birthNanoseconds = status.stx_btime.tv_nsec;
    }
    return true;
}

QByteArray Encode(QByteArrayView newBytes, QByteArrayView oldBytes, const FileIdentity& file) {
    QByteArray record;
    record.reserve(newBytes.size() + oldBytes.size() + kFields + kHashSize + kMarkSize);
    record.append(newBytes);
    record.append(oldBytes);
    AppendField(record, quint64(newBytes.size()));
    AppendField(record, quint64(oldBytes.size()));
    AppendField(record, file.inode);
    AppendField(record, file.hasBirth ? 1 : 0);
    AppendField(record, file.hasBirth ? quint64(file.birthSeconds) : 0);
    AppendField(record, file.hasBirth ? quint64(file.birthNanoseconds) : 0);
    record.append(Sha256(record));
    record.append(kMark);
    return record;
}

std::optional<Record> Parse(QByteArray bytes) {
    if (bytes.size() < kMarkSize)
        return std::nullopt;
    const QByteArrayView mark = QByteArrayView(bytes).last(kMarkSize);
    const int version = mark == kMark ? 4 : mark == kEarlierMark ? 3 : 0;
    if (version == 0)
        return std::nullopt;
    const qsizetype fields = version == 4 ? kFields : kEarlierFields;
    if (bytes.size() < fields + kHashSize + kMarkSize)
        return std::nullopt;

    // Every length is checked against what is there before it is used.
    const qsizetype content = bytes.size() - fields - kHashSize - kMarkSize;
    auto field = [&](int index) { return qFromLittleEndian<quint64>(bytes.constData() + content + 8 * index); };
    const quint64 newSize = field(0), oldSize = field(1);
    if (newSize > quint64(content) || oldSize != quint64(content) - newSize)
        return std::nullopt;
    if (Sha256(QByteArrayView(bytes).first(content + fields)) !=
        QByteArrayView(bytes).sliced(content + fields, kHashSize))
        return std::nullopt;

    Record record;
    record.newSize = qsizetype(newSize);
    record.oldSize = qsizetype(oldSize);
    record.version = version;
    if (version == 4) {
        record.file.inode = field(2);
        const quint64 hasBirth = field(3), seconds = field(4), nanoseconds = field(5);
        if (hasBirth > 1 || (hasBirth == 0 && (seconds != 0 || nanoseconds != 0)) ||
            nanoseconds >= kNanosecondsPerSecond)
            return std::nullopt;
        record.file.hasBirth = hasBirth == 1;
        record.file.birthSeconds = qint64(seconds);
        record.file.birthNanoseconds = quint32(nanoseconds);
    } else {
        record.file.inode = field(3);
    }
    record.bytes = std::move(bytes);
    return record;
}

Fit FitOf(const Record& record, QByteArrayView file) {
    const QByteArrayView next = record.New();
    const QByteArrayView old = record.Old();
    if (file == next)
        return Fit::New;
    if (file == old)
        return Fit::Old;
    // A save cut after k new bytes leaves new[0, k) + old[k, end). Any such k
    // is at most the common start of the file and the new bytes, and where
    // one exists that common start is one too: so only it needs a look.
    const qsizetype limit = std::min(file.size(), next.size());
    const qsizetype common =
        qsizetype(std::mismatch(file.begin(), file.begin() + limit, next.begin()).first - file.begin());
    return file.sliced(common) == old.sliced(std::min(common, old.size())) ? Fit::Mix : Fit::Other;
}

Trust TrustOf(const Facts& entry, const Facts& file, uid_t loader, const MemberLookup& isMember) {
    if (!S_ISREG(entry.mode))
        return Trust::NotAFile;
    const bool othersWrite = file.mode & S_IWOTH;
    const bool groupWrites = file.mode & S_IWGRP;
    const bool writer = entry.owner == file.owner || entry.owner == 0 || entry.owner == loader || othersWrite ||
                        (groupWrites && isMember(entry.owner, file.group));
    if (!writer)
        return Trust::NotAWriter;
    if ((entry.mode & S_IWOTH) && !othersWrite)
        return Trust::OthersMayChange;
    if ((entry.mode & S_IWGRP) && !othersWrite && !(groupWrites && entry.group == file.group))
        return Trust::OthersMayChange;
    return Trust::Counts;
}

bool IsGroupMember(uid_t user, gid_t group) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int result = 0;
    while ((result = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        if (!Grow(buffer))
            return false;
    if (result != 0 || !found)
        return false;

    // The list holds the primary group given to it as well.
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        // `count` now tells how many there are.
        if (groups.size() >= (std::size_t(1) << 20))
            return false;
        groups.resize(std::max(std::size_t(count), groups.size() * 2));
        count = int(groups.size());
    }
    groups.resize(std::size_t(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace modCompanion
