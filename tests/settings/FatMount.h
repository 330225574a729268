// A FAT image mounted through fusefat for the tests of the settings file on
// a file system that keeps less than a Linux one (no modes, no owners, no
// unnamed temporary files, no hard links, no exclusive rename, an ftruncate
// that only shrinks). Needs root, /dev/fuse, fusefat and mkfs.fat; the
// image is unmounted whatever happens, also when a time limit kills the test:
// the mount is made in a mount namespace of the test program's own, which
// goes with its last process, and fusefat runs as the program's child, which
// dies with it.
#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>

// A FAT image mounted through fusefat, unmounted whatever happens. Empty
// `skip` when mounted.
struct FatMount {
    QTemporaryDir dir;
    QString folder;
    QString skip;
    QProcess server;  // fusefat in the foreground

    FatMount() {
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        QString mkfs = QStandardPaths::findExecutable("mkfs.fat");
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/sbin", "/usr/sbin"});
        if (!TestSupport::RunningAsRoot() || !QFile::exists("/dev/fuse") || fusefat.isEmpty() || mkfs.isEmpty()) {
            skip = "needs root, /dev/fuse, fusefat and mkfs.fat";
            return;
        }
        if (!OwnMountNamespace()) {
            skip = "no mount namespace of its own: " + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QString image = dir.path() + "/fat.img";
        folder = dir.path() + "/mnt";
        QFile sized(image);
        if (!sized.open(QIODevice::WriteOnly) || !sized.resize(4 << 20) || !QDir().mkpath(folder)) {
            skip = "no image";
            return;
        }
        sized.close();
        if (QProcess::execute(mkfs, {image}) != 0) {
            skip = "mkfs.fat failed";
            return;
        }
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server.start(fusefat, {"-f", "-o", "rw+", image, folder});
        QElapsedTimer clock;
        clock.start();
        while (server.state() != QProcess::NotRunning && !IsFuse() && clock.elapsed() < 5000)
            QThread::msleep(20);
        if (!IsFuse())
            skip = "the image cannot be mounted here";
    }
    ~FatMount() {
        if (Mounted())
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        // fusefat ends once nothing holds the detached mount any longer.
        if (server.state() != QProcess::NotRunning && !server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(1000);
        }
    }
    bool Mounted() const { return !folder.isEmpty() && IsFuse(); }
    bool IsFuse() const {
        struct statfs status {};
        return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && status.f_type == 0x65735546;
    }

    // Moves the calling thread (the one that runs the tests and starts every
    // child) into a mount namespace of its own, once per program, its mounts
    // private: nothing mounted there is seen outside, and the mounts go when
    // the program, its children and fusefat have ended, however they end.
    // False (errno set) where the system refuses.
    static bool OwnMountNamespace() {
        static const int error = [] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return errno;
            return 0;
        }();
        errno = error;
        return error == 0;
    }
};
