/*
 * Answers a control's tab index, taking an explicit "TabIndex" property before its position among
 * its parent's children.
 */
#include "ControlTabIndex.h"

#include <QVariant>
#include <QWidget>

namespace ControlsInternal {

qint64 TabIndexOf(const QWidget* control) {
    if (!control)
        return 0;
    const QVariant stored = control->property("TabIndex");
    if (stored.isValid())
        return stored.toLongLong();
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return 0;
    qint64 index = 0;
    // Only widget children are counted. Children [widget, non-widget object, control] therefore
    // give index 1.
    for (const QObject* child : parent->children()) {
        if (child == control)
            return index;
        if (child->isWidgetType())
            ++index;
    }
    return 0;
}

}  // namespace ControlsInternal
