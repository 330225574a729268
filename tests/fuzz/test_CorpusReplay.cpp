// Feeds every input of the fuzz corpora (the seeds and every input that once
// failed) through the fuzz targets' own functions, so that their properties
// are checked on every test run, without clang or libFuzzer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "support/TestSupport.h"

namespace {

class CorpusReplay : public ::testing::TestWithParam<FuzzTargets::Target> {
protected:
    void SetUp() override {
        FuzzTargets::SetFailureHandler([this](const std::string& what) { eaFailures.push_back(what); });
    }
    void TearDown() override { FuzzTargets::SetFailureHandler({}); }

    std::vector<std::string> eaFailures;
};

TEST_P(CorpusReplay, EveryInputKeepsItsProperties) {
    const FuzzTargets::Target target = GetParam();
    const QDir folder(TestSupport::SourceDir() + "/fuzz/corpus/" + target.name);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray input = TestSupport::ReadFile(folder.filePath(name));
        eaFailures.clear();
        target.run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        for (const std::string& failure : eaFailures) ADD_FAILURE() << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(FuzzTargets::kTargets),
                         [](const ::testing::TestParamInfo<FuzzTargets::Target>& info) {
                             return std::string(info.param.name);
                         });

// The failure handler reaches the replay: a target that reports is noticed.
TEST(CorpusReplayHandler, ReportsAFailedProperty) {
    std::vector<std::string> failures;
    FuzzTargets::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    FuzzTargets::Fail("example");
    FuzzTargets::SetFailureHandler({});
    EXPECT_EQ(failures, std::vector<std::string>{"example"});
}

}  // namespace
