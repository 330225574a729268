/*
 * Keeps the version given at creation and one process-wide log sink, guarded by a mutex that
 * SetLogSink and Log share.
 */
#include "AppObjectBase.h"

#include <QMutex>
#include <utility>

#include "core/text/modExtends.h"
#include "core/values/Date.h"

namespace {
QMutex gLogMutex;
AppObjectBase::LogSink gLogSink;
}  // namespace

AppObjectBase::AppObjectBase(VersionData version) : evVersion(std::move(version)) {}

void AppObjectBase::SetLogSink(LogSink sink) {
    QMutexLocker lock(&gLogMutex);
    gLogSink = std::move(sink);
}

void AppObjectBase::Log(const QString& text, bool) {
    // The lock stays held while the sink runs, so lines never interleave; a sink must not call Log
    // itself.
    QMutexLocker lock(&gLogMutex);
    if (!gLogSink)
        return;
    const DateRef now = Date::Now();
    gLogSink(modExtends::ShortDateNB(now) + QLatin1Char(' ') + modExtends::LongTimeNB(now) + QLatin1Char(' ') + text);
}
