/*
 * Installs one application-wide event filter that quits the event loop once, after the first paint
 * of a visible program window.
 */
#include "app/QuitAfterStart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace QuitAfterStart {

namespace {

class FirstPaintWatcher final : public QObject {
public:
    explicit FirstPaintWatcher(QCoreApplication& application) : QObject(&application) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // ebQuitting makes the first qualifying paint the only one that queues a quit.
        if (!ebQuitting && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            const Qt::WindowType type = window ? window->windowType() : Qt::Widget;
            // A menu or a tool tip is no window the program opened.
            if (window && window->isVisible() && type != Qt::Popup && type != Qt::ToolTip) {
                ebQuitting = true;
                // Queued behind the paint that is being delivered now.
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            }
        }
        // The filter never swallows an event, so the paint itself is still delivered.
        return QObject::eventFilter(watched, event);
    }

private:
    bool ebQuitting = false;
};

}  // namespace

// mid(1) skips the program path, and only an argument exactly equal to the switch counts.
bool Requested(const QStringList& arguments) {
    return arguments.mid(1).contains(QLatin1String(kSwitch));
}

void Install(QCoreApplication& application) {
    static QPointer<FirstPaintWatcher> installed;
    // A live watcher parented to this application means the filter is already in place. A deleted
    // one leaves the QPointer null, and a new watcher is installed.
    if (installed && installed->parent() == &application)
        return;
    installed = new FirstPaintWatcher(application);
    application.installEventFilter(installed);
}

}  // namespace QuitAfterStart
