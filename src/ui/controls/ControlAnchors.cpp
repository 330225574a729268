/*
 * Keeps child widgets pinned to their parent's edges as the parent is resized. Lock records which
 * edges a control is locked to, and Refresh records its current right and bottom gaps as widget
 * properties. One filter per parent then re-places its registered children on every resize of that
 * parent, moving or stretching each one so that those gaps stay the same.
 */
#include "ui/controls/ControlAnchors.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <vector>

namespace ControlAnchors {

namespace {

// The edge set and the two gaps are stored as dynamic properties on the control itself, so Apply
// and Refresh need no table of their own.
constexpr const char* kLocks = "pvAnchorLocks";
constexpr const char* kRight = "pvAnchorRight";
constexpr const char* kBottom = "pvAnchorBottom";

// One per parent: re-places the locked children when the parent is resized.
class AnchorFilter final : public QObject {
public:
    explicit AnchorFilter(QWidget* parent) : QObject(parent) { setObjectName(QStringLiteral("pvAnchorFilter")); }

    // Locking the same control twice keeps a single entry; the new edges still take effect because
    // they are read from the property.
    void Add(QWidget* control) {
        for (const QPointer<QWidget>& known : eoControls)
            if (known == control)
                return;
        eoControls.emplace_back(control);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parent()) {
            auto* owner = static_cast<QWidget*>(parent());
            // A control that has been destroyed reads as null, and one moved to another parent is
            // skipped.
            for (const QPointer<QWidget>& control : eoControls)
                if (control && control->parentWidget() == owner)
                    Apply(control, owner->size());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // For example, a parent 400 wide holding a control at left 10, width 100 gives a right gap of
    // 290; at width 500, Left|Right stretches it to width 200, while Right alone moves its left
    // edge to 110.
    static void Apply(QWidget* control, const QSize& size) {
        const int locks = Locks(control);
        const int right = control->property(kRight).toInt();
        const int bottom = control->property(kBottom).toInt();
        QRect r = control->geometry();
        if (locks & Right) {
            if (locks & Left)
                r.setWidth(qMax(0, size.width() - right - r.left()));
            else
                r.moveLeft(size.width() - right - r.width());
        }
        if (locks & Bottom) {
            if (locks & Top)
                r.setHeight(qMax(0, size.height() - bottom - r.top()));
            else
                r.moveTop(size.height() - bottom - r.height());
        }
        if (r != control->geometry())
            control->setGeometry(r);
    }

    std::vector<QPointer<QWidget>> eoControls;
};

AnchorFilter* FilterOf(QWidget* parent) {
    // The object name is how an existing filter is found again, so each parent gets one filter at
    // most.
    auto* filter = parent->findChild<AnchorFilter*>(QStringLiteral("pvAnchorFilter"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new AnchorFilter(parent);
        parent->installEventFilter(filter);
    }
    return filter;
}

}  // namespace

void Lock(QWidget* control, int edges) {
    if (!control || !control->parentWidget())
        return;
    // This is set before Refresh, because Refresh does nothing for a control without this
    // property.
    control->setProperty(kLocks, edges);
    Refresh(control);
    FilterOf(control->parentWidget())->Add(control);
}

int Locks(const QWidget* control) {
    if (!control)
        return 0;
    const QVariant locks = control->property(kLocks);
    // A control that was never locked reports Left|Top, so it keeps its position.
    return locks.isValid() ? locks.toInt() : (Left | Top);
}

void Refresh(QWidget* control) {
    if (!control || !control->parentWidget() || !control->property(kLocks).isValid())
        return;
    const QSize size = control->parentWidget()->size();
    const QRect r = control->geometry();
    control->setProperty(kRight, size.width() - (r.left() + r.width()));
    control->setProperty(kBottom, size.height() - (r.top() + r.height()));
}

}  // namespace ControlAnchors
