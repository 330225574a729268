#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QTimer>

#include "app/QuitAfterStart.h"

namespace {

// Counts its paints; stands for whatever window the program opens first.
class CountingWindow final : public QMainWindow {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        QMainWindow::paintEvent(event);
    }
};

}  // namespace

TEST(QuitAfterStart, SwitchIsRecognisedOnlyAsAnArgument) {
    struct Case {
        QStringList arguments;
        bool requested;
    };
    const Case cases[] = {
        {{"program"}, false},
        {{"program", "--quit-after-start"}, true},
        {{"program", "-psn_0_1", "--quit-after-start"}, true},
        {{"--quit-after-start"}, false},  // the program's own name
        {{"program", "--quit-after-start=1"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(QuitAfterStart::Requested(c.arguments), c.requested);
    }
}

TEST(QuitAfterStart, QuitsAfterTheFirstPaintOfTheFirstWindow) {
    QuitAfterStart::Install(*qApp);
    QuitAfterStart::Install(*qApp);  // a second install adds no second watcher

    CountingWindow window;
    window.menuBar()->addMenu(QStringLiteral("Ablage"));
    window.resize(400, 300);
    // The loop must end by the probe, not by this deadline.
    bool deadlinePassed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        deadlinePassed = true;
        QCoreApplication::exit(3);
    });
    deadline.start(20000);
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(deadlinePassed);
    EXPECT_GE(window.Paints, 1);
}
