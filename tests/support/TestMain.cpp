// Test entry: the application object the tests of a library need (a
// QApplication on the offscreen platform for widget tests, so that they run
// without a display; a QCoreApplication otherwise), then every GoogleTest case,
// each followed by a reset of every test seam.
#ifdef PV_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <memory>

namespace {

// Resets every test seam at the end of each test.
class SeamReset final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { eoSeams = std::make_unique<TestSupport::ScopedSeams>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { eoSeams.reset(); }
    std::unique_ptr<TestSupport::ScopedSeams> eoSeams;
};

}  // namespace

int main(int argc, char** argv) {
    TestSupport::Internal::EnterGroupDatabase(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
    return RUN_ALL_TESTS();
}
