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

bool MayFollow(const struct stat& link, const struct stat& folder, bool folderVouches) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0)
        return true;
    if (!folderVouches)
        return false;
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return link.st_uid == folder.st_uid;
}

bool FolderVouches(int folder) {
    struct stat below {};
    if (::fstat(folder, &below) != 0)
        return false;
    const uid_t owner = below.st_uid;
    auto trusted = [owner](uid_t user) { return user == ::geteuid() || user == 0 || user == owner; };
    Descriptor current;
    int at = folder;
    // Deeper than any real path: a folder moved while it is looked at cannot
    // keep the look going.
    for (int depth = 0; depth < 4096; ++depth) {
        Descriptor above(::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat status {};
        if (above.Get() < 0 || ::fstat(above.Get(), &status) != 0)
            return false;
        if (status.st_dev == below.st_dev && status.st_ino == below.st_ino)
            return true;  // the root: its own parent
        // Whoever may change the folder above could have put the one below
        // at its name; in a sticky folder only the owners of the two.
        if (!trusted(status.st_uid))
            return false;
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
            ((status.st_mode & S_ISVTX) == 0 || !trusted(below.st_uid)))
            return false;
        below = status;
        current = std::move(above);
        at = current.Get();
    }
    return false;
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
    int swaps = 0;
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
        // A folder on the way is opened as a folder, which mounts what is to
        // be mounted at its name (a bare O_PATH lookup would not). Anything
        // else, a link as the link, is opened as it is: what is judged below
        // is what is followed or entered.
        int entry = -1;
        struct stat status {};
        if (!last) {
            entry = ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (entry >= 0) {
                enter(entry);
                folderPath = Joined(folderPath, name);
                continue;
            }
            // ENOTDIR: a link, or no folder; looked at below.
            if (errno != ENOTDIR)
                return fail(errno);
        }
        entry = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (entry < 0 || ::fstat(entry, &status) != 0) {
            const int error = errno;
            if (entry >= 0)
                ::close(entry);
            // A missing last name is reached (a save creates it); a link's
            // target that is missing is not.
            if (last && error == ENOENT && !throughLink)
                return reached(name, false);
            Walk walk = fail(error);
            walk.atLastName = last;
            return walk;
        }
        if (S_ISLNK(status.st_mode)) {
            struct stat holder {};
            if (::fstat(folder, &holder) != 0) {
                const int error = errno;
                ::close(entry);
                return fail(error);
            }
            // Who could have put the folder there is looked at only for a
            // link that needs its owner's word.
            const bool ownOrRoots = status.st_uid == ::geteuid() || status.st_uid == 0;
            const bool vouches = ownOrRoots || FolderVouches(folder);
            if (!MayFollow(status, holder, vouches)) {
                ::close(entry);
                ::close(folder);
                Walk walk;
                walk.outcome = Walk::Outcome::Refused;
                walk.link = Joined(folderPath, name);
                walk.linkOwner = status.st_uid;
                walk.linkFolder = folderPath;
                walk.refusal = vouches ? Walk::Refusal::OthersChange : Walk::Refusal::OthersPlace;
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
        ::close(entry);
        // A folder here was put at the name since the open as a folder:
        // looked at again, as a folder.
        if (!S_ISDIR(status.st_mode) || ++swaps > kMaxLinks)
            return fail(S_ISDIR(status.st_mode) ? ELOOP : ENOTDIR);
        names.prepend(name);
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

QString RefusalText(const Walk& walk) {
    const QString link = QStringLiteral("Der symbolische Link „%1“ gehört dem %2 und liegt im Ordner „%3“, ")
                             .arg(walk.link, OwnerText(walk.linkOwner), walk.linkFolder);
    if (walk.refusal == Walk::Refusal::OthersPlace)
        return link + QStringLiteral("den auch andere an seine Stelle gesetzt haben können, weil sie einen Ordner "
                                     "darüber ändern können. Einem solchen Link wird nur gefolgt, wenn er Ihnen oder "
                                     "root gehört.");
    return link + QStringLiteral("den auch andere ändern können. Einem solchen Link wird nur gefolgt, wenn er "
                                 "Ihnen, root oder dem Besitzer des Ordners gehört.");
}

}  // namespace LinkRule
