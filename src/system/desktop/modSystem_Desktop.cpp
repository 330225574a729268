/*
 * Thin wrappers around desktop calls. Addresses are completed and logged before
 * DesktopServices::OpenUrl decides whether to open them. The clipboard and cursor calls first
 * check that a QGuiApplication runs, since a plain QCoreApplication has neither.
 */
#include "system/desktop/modSystem_Desktop.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "app/interfaces/AppAccess.h"
#include "system/desktop/DesktopServices.h"
#include "system/modSystem.h"

namespace modSystem {

void Call_Homepage(const QString& url) {
    QString address = url;
    if (address.left(4).compare(QLatin1String("www."), Qt::CaseInsensitive) == 0)
        address = QStringLiteral("http://") + address;
    if (infApp* app = AppAccess::App())
        app->Log(QStringLiteral("ShowURL: ") + address, false);
    DesktopServices::OpenUrl(QUrl(address));
}

void Call_Wiki(const QString& pageId) {
    // The empty id and ids not starting with "pedavo" (in any case) go to the start page.
    if (pageId.isEmpty() || !pageId.startsWith(QLatin1String("pedavo"), Qt::CaseInsensitive)) {
        Call_Homepage(Wiki_StartAddress());
        return;
    }
    Call_Homepage(Wiki_StartAddress() + QStringLiteral("doku.php?id=") + pageId);
}

QString Clipboard_ReadText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return {};
    return data->text();
}

void Clipboard_WriteText(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::clipboard()->setText(text);
}

void WaitCursor_Start() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // One wait cursor at a time: repeated starts do not pile up overrides
    // that a single stop would leave behind.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor_Stop() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Stop removes every override cursor, not just one, so any run of starts ends with the normal
    // cursor.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace modSystem
