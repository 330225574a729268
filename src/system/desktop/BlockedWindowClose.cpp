/*
 * Installs a native X11 event filter that recognises a window manager's WM_DELETE_WINDOW message
 * aimed at a top-level window while a modal window is up, and passes that window to the handler.
 * SetHandler replaces any earlier filter, so at most one is installed at a time, held in the
 * file-wide pointer. The atoms are looked up once, when the filter is made. The filter never
 * consumes the event.
 */
#include "BlockedWindowClose.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>
#include <memory>

namespace BlockedWindowClose {

namespace {

// Blocks for a round trip to the X server. A failed request gives XCB_ATOM_NONE, which then
// matches no message.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

class Filter final : public QAbstractNativeEventFilter {
public:
    Filter(xcb_connection_t* connection, Handler handler)
        : eiProtocols(internAtom(connection, "WM_PROTOCOLS")),
          eiDelete(internAtom(connection, "WM_DELETE_WINDOW")),
          eoHandler(std::move(handler)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by another client, as the window
        // manager's close is, so it is masked off.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // A WM_PROTOCOLS message carries the protocol atom in its first 32-bit word; only
        // WM_DELETE_WINDOW is a close.
        if (client->format != 32 || client->type != eiProtocols || client->data.data32[0] != eiDelete)
            return false;
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal)
            return false;
        // At most one window is reported: the first top-level window whose native id is the
        // message's target.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // The modal window itself and what stands on it are not blocked;
            // a window without a native one yet is none of the X server's.
            if (!window->handle() || window->winId() != WId(client->window) || window == modal ||
                modal->isAncestorOf(window) || window->transientParent() == modal)
                continue;
            eoHandler(window);
            break;
        }
        return false;  // Qt drops the close as it does for every blocked window
    }

private:
    xcb_atom_t eiProtocols;
    xcb_atom_t eiDelete;
    Handler eoHandler;
};

std::unique_ptr<Filter> gFilter;

}  // namespace

void SetHandler(Handler handler) {
    // The old filter is removed before a new one is made, so two never run together. The removal
    // is skipped when the application object is already gone.
    if (gFilter) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(gFilter.get());
        gFilter.reset();
    }
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!handler || !application)
        return;
    // Only an X11 application has this interface. Elsewhere no filter is installed and nothing is
    // heard.
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    gFilter = std::make_unique<Filter>(x11->connection(), std::move(handler));
    application->installNativeEventFilter(gFilter.get());
}

}  // namespace BlockedWindowClose
