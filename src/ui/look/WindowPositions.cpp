/*
 * Saves and restores a window's position and size as one semicolon-separated settings value.
 * WindowPos_Save builds the value from the window's and parent's geometry with modConvert and
 * modStrings, then hands it to CSettings. WindowPos_Read reads the value back and parses it with
 * Field and ReadEdge. It then clamps the size to the window's limits and leaves the placing to
 * modExtends. A value is either relative to the parent (fields 1 and 2 end in "+parent") or tied
 * to a screen (field 5), and the two functions must agree on that field order.
 */
#include "ui/look/WindowPositions.h"

#include "core/text/modConvert.h"
#include "core/text/modStrings.h"
#include "settings/CSettings.h"
#include "ui/look/WindowPlacement.h"

#include <QStringList>
#include <QWidget>
#include <exception>

namespace WindowPositions {

namespace {

// Fixed-size windows (minimum equal to maximum) get no width or height in the stored value, and a
// stored size is never applied to them.
bool IsResizable(const QWidget* window) { return window->minimumSize() != window->maximumSize(); }

// Field numbers count from 1; a number outside the split list gives an empty string, e.g. field 5
// of "10;20;640;480".
QString Field(const QString& value, int number) {
    const QStringList fields = value.split(QLatin1Char(';'));
    return number >= 1 && number <= fields.size() ? fields[number - 1] : QString();
}

// One edge of a stored value: its number and whether it counts from the parent.
struct Edge {
    qint64 offset = 0;
    bool relative = false;
    // False when the field asks for the parent but none was given; the caller then rejects the
    // whole value.
    bool ok = true;
};

// Returns the edge's absolute coordinate through number: the text before a case-insensitive
// "+parent" is parsed by AlphaToInt, and with a parent the parent's x or y is added. Example:
// "30+parent" with the parent at x 200 gives 230. Without a parent the number is still computed
// from the bare text, but ok is false.
Edge ReadEdge(const QString& field, const QWidget* parent, bool horizontal, qint64& number) {
    Edge edge;
    QString text = field;
    const qsizetype marker = text.indexOf(QLatin1String("+parent"), 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        if (!parent) {
            edge.ok = false;
        } else {
            edge.offset = horizontal ? parent->x() : parent->y();
            edge.relative = true;
        }
        text = text.left(marker);
    }
    number = edge.offset + modConvert::AlphaToInt(text);
    return edge;
}

}  // namespace

void WindowPos_Save(CSettings& store, QWidget* window, QWidget* parent, const QString& name) {
    if (!window)
        return;
    const QString key = name.isEmpty() ? modExtends::WindowName(window) : name;
    if (key.isEmpty())
        return;

    bool relative = false;
    if (parent) {
        if (parent->width() < 1 || parent->height() < 1)
            return;
        // The position counts from the parent only when window and parent are on the same screen;
        // otherwise it is tied to the window's screen.
        relative = modExtends::IsOnMonitorIndex(window) == modExtends::IsOnMonitorIndex(parent);
    }

    const QString separator = QStringLiteral(";");
    QString value;
    if (relative) {
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(window->x() - parent->x()) + QStringLiteral("+parent"), 1, separator);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(window->y() - parent->y()) + QStringLiteral("+parent"), 2, separator);
    } else {
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(window->x()), 1, separator);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(window->y()), 2, separator);
    }

    if (IsResizable(window)) {
        int width = window->width();
        int height = window->height();
        // A resizable window below 100 in either direction stores nothing, so whatever value the
        // store held before stays; the position built above is dropped.
        if (width < 100 || height < 100)
            return;
        // The stored size is never below the window's minimum size.
        width = qMax(width, window->minimumWidth());
        height = qMax(height, window->minimumHeight());
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(width), 3, separator);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(height), 4, separator);
    }

    // For a screen-bound value, fields 1 and 2 are overwritten with the offset from the screen's
    // full rectangle, so the read places the window at the same spot on that screen.
    if (!relative) {
        const qint64 screen = modExtends::IsOnMonitorIndex(window);
        qint64 left = 0;
        qint64 top = 0;
        modExtends::IsAtRelativeMonitorPosition(window, left, top);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(left), 1, separator);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(top), 2, separator);
        value = modStrings::NthFieldWrite(value, modConvert::IntToAlpha(screen), 5, separator);
    }

    store.SetAsString(QStringLiteral("window=") + key, value);
}

bool WindowPos_Read(CSettings& store, QWidget* window, QWidget* parent, const QString& name) {
    if (!window)
        return false;
    try {
        const QString key = name.isEmpty() ? modExtends::WindowName(window) : name;
        if (key.isEmpty())
            return false;
        const QString value = store.AsString(QStringLiteral("Window=") + key);
        if (value.isEmpty())
            return false;

        // Starts from the current geometry, so a value without a usable size keeps the window's
        // present size.
        QRect rect = QRect(window->pos(), window->size());
        qint64 left = 0;
        qint64 top = 0;
        const Edge horizontal = ReadEdge(Field(value, 1), parent, true, left);
        const Edge vertical = ReadEdge(Field(value, 2), parent, false, top);
        // A "+parent" field without a parent rejects the value before anything moves.
        if (!horizontal.ok || !vertical.ok)
            return false;
        // Either edge counting from the parent makes the whole value parent-relative, and the
        // screen field is then not read.
        const bool relative = horizontal.relative || vertical.relative;
        rect.moveTo(int(left), int(top));

        if (IsResizable(window)) {
            qint64 width = modConvert::AlphaToInt(Field(value, 3));
            qint64 height = modConvert::AlphaToInt(Field(value, 4));
            // Sizes of 100 or less in either direction leave the current size. Otherwise the size
            // is raised to the minimum and lowered to a positive maximum, e.g. a width of 2000
            // with maximumWidth 1200 becomes 1200.
            if (width >= 101 && height >= 101) {
                width = qMax<qint64>(width, window->minimumWidth());
                if (window->maximumWidth() > 0 && window->maximumWidth() < width)
                    width = window->maximumWidth();
                height = qMax<qint64>(height, window->minimumHeight());
                if (window->maximumHeight() > 0 && window->maximumHeight() < height)
                    height = window->maximumHeight();
                rect.setSize(QSize(int(width), int(height)));
            }
        }

        // Left and top are already absolute through ReadEdge; placing uses the parent's screen.
        if (relative) {
            modExtends::SetPosition_UsingRect(window, rect, parent);
            return true;
        }
        const QStringList fields = value.split(QLatin1Char(';'));
        // Without a fifth field, or with an empty one, the absolute rectangle is used and its own
        // screen is found.
        if (fields.size() < 5 || fields[4].isEmpty()) {
            modExtends::SetPosition_UsingRect(window, rect, nullptr);
            return true;
        }
        const qint64 screen = modConvert::AlphaToInt(fields[4]);
        // A screen index that is no longer present rejects the value; nothing is moved.
        if (screen < 0 || screen >= modExtends::MonitorCount())
            return false;
        // Resized before placing, so fitting onto the screen works with the final size. Example:
        // "120;80;640;480;1" on two screens gives a 640 x 480 window at 120,80 from screen 1's
        // corner.
        if (window->size() != rect.size())
            window->resize(rect.size());
        modExtends::SetPosition_AtMonitorPosition(window, screen, rect.left(), rect.top());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace WindowPositions
