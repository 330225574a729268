#include <QFile>
#include <QTemporaryDir>

#include "HttpWorld.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"
#include "system/modSystem.h"

using TestSupport::HttpTestServer;

namespace {

// The body the server generates for a "size" route.
QByteArray pattern(qint64 size) {
    QByteArray block;
    for (int i = 0; i < 256; ++i) block.append(char(i));
    QByteArray all;
    while (all.size() < size) all += block;
    return all.left(size);
}

struct Outcome {
    int completions = 0;
    FolderItem file;
    qint64 error = -1;
    QList<qint64> progress;
};

void listen(TestClient& client, Outcome& outcome) {
    client.DownloadComplete = [&](const FolderItem& file) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++outcome.completions;
        outcome.file = file;
        outcome.error = client.ErrorNumber();
    };
    client.Progress = [&](qint64 total, qint64 now, qint64, qint64) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_GT(total, 0);
        outcome.progress << now;
    };
}

}  // namespace

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(QJsonObject{
            {"/missing", QJsonObject{{"status", 404}, {"body", "<h1>fehlt</h1>"}}},
            {"/slow", QJsonObject{{"size", 2000000}, {"chunks", 200}, {"chunk_delay", 0.03}}},
            {"/large", QJsonObject{{"size", 30000000}}},
        }));
    }
    QString target(const QString& name) const { return dir.filePath(name); }

    HttpTestApp app;
    HttpTestServer server;
    QTemporaryDir dir;
};

TEST_F(DownloadTest, RefusedConnectionReportsNoFileAndLeavesAnEmptyOne) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    Outcome outcome;
    listen(client, outcome);
    const QString url = "http://127.0.0.1:" + QString::number(TestSupport::RefusedPort()) + "/x";
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(url, FolderItem(target("a.bin"))));
    ASSERT_TRUE(WaitUntil([&] { return outcome.completions == 1; }));
    EXPECT_TRUE(outcome.file.IsNull());
    EXPECT_EQ(outcome.error, CURLE_COULDNT_CONNECT);
    EXPECT_TRUE(QFile::exists(target("a.bin")));
    EXPECT_EQ(QFileInfo(target("a.bin")).size(), 0);
}

TEST_F(DownloadTest, ErrorPageIsSavedAndReportedWithTheFile) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    client.GetURLSynchronous(server.Url("/missing"), 10);
    Outcome outcome;
    listen(client, outcome);
    client.ResponseCode = 299;  // the download leaves the request results alone
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/missing"), FolderItem(target("b.html"))));
    ASSERT_TRUE(WaitUntil([&] { return outcome.completions == 1; }));
    EXPECT_EQ(outcome.file, FolderItem(target("b.html")));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(TestSupport::ReadFile(target("b.html")), "<h1>fehlt</h1>");
    EXPECT_EQ(client.ResponseCode, 299);
    const QJsonObject request = server.Requests().last();
    EXPECT_EQ(HttpTestServer::Header(request, "Host"), "127.0.0.1:" + QString::number(server.Port()));
    EXPECT_EQ(HttpTestServer::Header(request, "User-Agent"),
              modSystem::App_TitleAndVersion() + " (" + modSystem::System_Version(true) + ")");
    EXPECT_EQ(HttpTestServer::Header(request, "cache-control"), "no-cache");
}

TEST_F(DownloadTest, CancelStopsEventsAndTheNextDownloadRunsNormally) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    Outcome outcome;
    listen(client, outcome);
    client.Cancel();  // a cancel left from before does not hold up the download
    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/slow"), FolderItem(target("c.bin"))));
    ASSERT_TRUE(WaitUntil([&] { return !outcome.progress.isEmpty(); }));
    client.Cancel();
    const int reports = outcome.progress.size();
    ASSERT_TRUE(WaitUntil([&] { return client.DownloadThread()->isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.progress.size(), reports);
    EXPECT_LT(QFileInfo(target("c.bin")).size(), 2000000);
    EXPECT_EQ(TestSupport::ReadFile(target("c.bin")), pattern(QFileInfo(target("c.bin")).size()));

    ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/large"), FolderItem(target("d.bin"))));
    ASSERT_TRUE(WaitUntil([&] { return outcome.completions == 1; }));
    EXPECT_EQ(outcome.file, FolderItem(target("d.bin")));
    EXPECT_EQ(TestSupport::ReadFile(target("d.bin")), pattern(30000000));
}

TEST_F(DownloadTest, ALimitStopsTheDownloadThatExceedsItAndLeavesNoFile) {
    struct Case {
        const char* Name;
        qint64 Limit;
        QString Text;  // the limit's own error text, or none
        bool Fails;
    };
    // 30,000,000 bytes arrive in many pieces; only the one that crosses the limit ends it.
    for (const Case& c : {Case{"one byte short", 29999999, {}, true}, Case{"exactly the size", 30000000, {}, false},
                          Case{"far below", 100000, {}, true},
                          Case{"far below, own text", 100000, QStringLiteral("Zu gross."), true}}) {
        SCOPED_TRACE(c.Name);
        TestClient client(std::make_unique<NBCURLOpenSSL>());
        Outcome outcome;
        listen(client, outcome);
        client.Set_DownloadLimit(c.Limit, c.Text);
        const QString file = target(QString::fromLatin1(c.Name));
        ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/large"), FolderItem(file)));
        ASSERT_TRUE(WaitUntil([&] { return outcome.completions == 1; }));
        EXPECT_EQ(outcome.file.IsNull(), c.Fails);
        EXPECT_EQ(client.HasError(), c.Fails);
        if (c.Fails) {
            EXPECT_EQ(outcome.error, CURLE_WRITE_ERROR);
            EXPECT_EQ(client.ErrorMessageAndNumber(),
                      (c.Text.isEmpty() ? QStringLiteral("Der Download ist grösser als angekündigt.") : c.Text) +
                          QStringLiteral(" (23)"));
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(TestSupport::ReadFile(file), pattern(30000000));
        }
    }
}

TEST_F(DownloadTest, ANewDownloadFromTheCompletionHandlerRuns) {
    auto client = std::make_unique<TestClient>(std::make_unique<NBCURLOpenSSL>());
    QStringList done;
    client->DownloadComplete = [&](const FolderItem& file) {
        done << file.Name();
        if (done.size() == 1)
            client->DownloadURToFile_Asynchronous(server.Url("/missing"), FolderItem(target("g2.html")));
        else
            client.reset();  // the client goes inside its own event
    };
    ASSERT_TRUE(client->DownloadURToFile_Asynchronous(server.Url("/missing"), FolderItem(target("g1.html"))));
    ASSERT_TRUE(WaitUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done, (QStringList{"g1.html", "g2.html"}));
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(TestSupport::ReadFile(target("g2.html")), "<h1>fehlt</h1>");
}

TEST_F(DownloadTest, NothingStartsWithoutAFileThatCanBeCreated) {
    TestClient client(std::make_unique<NBCURLOpenSSL>());
    Outcome outcome;
    listen(client, outcome);
    EXPECT_FALSE(client.DownloadURToFile_Asynchronous(server.Url("/missing"), FolderItem()));
    EXPECT_FALSE(client.DownloadURToFile_Asynchronous(server.Url("/missing"), FolderItem(dir.path())));
    EXPECT_EQ(client.DownloadThread(), nullptr);
    EXPECT_FALSE(client.HasError());
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(DownloadTest, DestroyingTheClientDuringADownloadStopsItsWorker) {
    Outcome outcome;
    {
        TestClient client(std::make_unique<NBCURLOpenSSL>());
        listen(client, outcome);
        ASSERT_TRUE(client.DownloadURToFile_Asynchronous(server.Url("/slow"), FolderItem(target("e.bin"))));
        ASSERT_TRUE(WaitUntil([&] { return !outcome.progress.isEmpty(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.completions, 0);
}

TEST(DownloadProgress, ReportsTravelThroughTheQueueToTheMainThread) {
    HttpTestApp app;
    QTemporaryDir dir;
    FakeBackend* fake = nullptr;
    auto client = TestClient::OverFake(fake);
    qint64 ticks = 1000;
    CPVWebClientInternal::SetTickSource([&] { return ticks; });
    fake->DuringPerform = [&] {
        for (auto [at, now] : {std::pair{1000, 10}, {1010, 20}, {1013, 30}, {1100, 0}})
            ticks = at, fake->Handler(100, now, 0, 0, 0);
    };
    Outcome outcome;
    listen(*client, outcome);
    ASSERT_TRUE(client->DownloadURToFile_Asynchronous("http://h:81/x", FolderItem(dir.filePath("f"))));
    ASSERT_TRUE(WaitUntil([&] { return outcome.completions == 1; }));
    CPVWebClientInternal::SetTickSource({});
    EXPECT_EQ(outcome.progress, (QList<qint64>{10, 30}));
    EXPECT_EQ(fake->Value("OptionTimeOut").toLongLong(), 0);
    EXPECT_EQ(fake->Value("OptionConnectionTimeout").toLongLong(), 15);
    EXPECT_EQ(fake->Value("StallTimeout").toLongLong(), 60000);  // a minute without a byte ends it
    EXPECT_TRUE(fake->Value("YieldTime").toBool());
    EXPECT_TRUE(fake->Value("OptionGet").toBool());
    EXPECT_TRUE(fake->LastCall("SetOptionHTTPHeader").value(0).toStringList().contains("Host: h:81"));
}
