#include "system/LinkRule.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace LinkRule {

bool MayFollow(const struct stat& link, const struct stat& folder) {
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == 0 || link.st_uid == folder.st_uid;
}


namespace {

// The names of a path or a link's target, in order; empty ones (doubled or
// trailing slashes) left out.
QList<QByteArray> NamesOf(const QByteArray& path) {
    QList<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty())
            names << name;
    return names;
}

QString Joined(const QString& folder, const QByteArray& name) {
    return (folder == u'/' ? QString() : folder) + u'/' + QFile::decodeName(name);
}

QString ParentText(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

// The target of the link opened (O_PATH | O_NOFOLLOW) as `fd`.
bool ReadLinkAt(int fd, QByteArray& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlinkat(fd, "", buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (size_t(n) < buffer.size()) {
            target = QByteArray(buffer.data(), qsizetype(n));
            return true;
        }
        if (buffer.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 4);
    }
}

Walk Failed(int error) {
    Walk walk;
    walk.outcome = Walk::Outcome::Failed;
    walk.error = error != 0 ? error : EIO;
    return walk;
}

}  // namespace

Walk Reach(const QString& path, bool followLast) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return Failed(ENOENT);
    const bool absolute = native.startsWith('/');
    int folder = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Failed(errno);
    QString folderPath = absolute ? QStringLiteral("/") : QDir::currentPath();
    // Closes the folder reached so far.
    auto fail = [&folder](int error) {
        ::close(folder);
        return Failed(error);
    };
    auto enter = [&folder](int next) {
        ::close(folder);
        folder = next;
    };
    // The walk ends at that name in the folder reached; the descriptor moves
    // into the result.
    auto reached = [&folder, &folderPath](const QByteArray& name, bool throughLink) {
        Walk walk;
        walk.outcome = Walk::Outcome::Reached;
        walk.folder.Reset(folder);
        walk.name = name;
        walk.folderPath = folderPath;
        walk.throughLink = throughLink;
        folder = -1;
        return walk;
    };

    QList<QByteArray> names = NamesOf(native);
    int links = 0;
    bool throughLink = false;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeFirst();
        const bool last = names.isEmpty();
        if (name == ".." || name == ".") {
            // Never a link: the folder reached, or its parent.
            if (last)
                return fail(EISDIR);
            if (name == "..") {
                const int parent = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (parent < 0)
                    return fail(errno);
                enter(parent);
                folderPath = ParentText(folderPath);
            }
            continue;
        }
        if (last && !followLast)
            return reached(name, false);
        // The entry itself, a link as the link: what is judged below is what
        // is followed or entered.
        const int entry = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status {};
        if (entry < 0 || ::fstat(entry, &status) != 0) {
            const int error = errno;
            if (entry >= 0)
                ::close(entry);
            // A missing last name is reached (a save creates it); a link's
            // target that is missing is not.
            if (last && error == ENOENT && !throughLink)
                return reached(name, false);
            return fail(error);
        }
        if (S_ISLNK(status.st_mode)) {
            struct stat holder {};
            if (::fstat(folder, &holder) != 0) {
                const int error = errno;
                ::close(entry);
                return fail(error);
            }
            if (!MayFollow(status, holder)) {
                ::close(entry);
                ::close(folder);
                Walk walk;
                walk.outcome = Walk::Outcome::Refused;
                walk.link = Joined(folderPath, name);
                walk.linkOwner = status.st_uid;
                return walk;
            }
            QByteArray target;
            const bool read = ++links <= kMaxLinks && ReadLinkAt(entry, target);
            const int error = links > kMaxLinks ? ELOOP : errno;
            ::close(entry);
            if (!read)
                return fail(error);
            if (target.isEmpty())
                return fail(ENOENT);
            if (target.startsWith('/')) {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return fail(errno);
                enter(root);
                folderPath = QStringLiteral("/");
            }
            // The target's names take the link's place; a link at the end
            // leaves its target's last name at the end.
            names = NamesOf(target) + names;
            if (last)
                throughLink = true;
            if (names.isEmpty())
                return fail(EISDIR);  // a link to "/"
            continue;
        }
        if (last) {
            ::close(entry);
            return reached(name, throughLink);
        }
        if (!S_ISDIR(status.st_mode)) {
            ::close(entry);
            return fail(ENOTDIR);
        }
        enter(entry);
        folderPath = Joined(folderPath, name);
    }
    // A path of only "/" (or slashes): no entry to name.
    return fail(EISDIR);
}

QString OwnerText(uid_t owner) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int result = 0;
    while ((result = ::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (result == 0 && found && found->pw_name && *found->pw_name)
        return QStringLiteral("Benutzer „%1“").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("Benutzer Nr. %1").arg(owner);
}

}  // namespace LinkRule
