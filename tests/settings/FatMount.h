// A FAT image mounted through fusefat for the tests of the settings file on
// a file system that keeps less than a Linux one (no modes, no owners, no
// unnamed temporary files, no hard links, no exclusive rename, an ftruncate
// that only shrinks). Needs root, /dev/fuse, fusefat and mkfs.fat; the
// image is unmounted whatever happens.
#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <sys/vfs.h>

// A FAT image mounted through fusefat, unmounted whatever happens. Empty
// `skip` when mounted.
struct FatMount {
    QTemporaryDir dir;
    QString folder;
    QString skip;
    FatMount() {
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        QString mkfs = QStandardPaths::findExecutable("mkfs.fat");
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/sbin", "/usr/sbin"});
        if (!TestSupport::RunningAsRoot() || !QFile::exists("/dev/fuse") || fusefat.isEmpty() || mkfs.isEmpty()) {
            skip = "needs root, /dev/fuse, fusefat and mkfs.fat";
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
        const int started = QProcess::execute(fusefat, {"-o", "rw+", image, folder});
        QElapsedTimer clock;
        clock.start();
        while (started == 0 && !IsFuse() && clock.elapsed() < 5000)
            QThread::msleep(20);
        if (started != 0 || !IsFuse())
            skip = "the image cannot be mounted here";
    }
    ~FatMount() {
        if (Mounted())
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    bool Mounted() const { return !folder.isEmpty() && IsFuse(); }
    bool IsFuse() const {
        struct statfs status {};
        return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && status.f_type == 0x65735546;
    }
};
