// The folder pass, its cache and the worker that runs passes off the GUI thread.
#include <gtest/gtest.h>
#include <ctime>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "support/FolderPassGate.h"
#include "support/TestSupport.h"
#include "system/FileHelpers.h"
#include "system/FolderScan.h"

namespace {

using TestSupport::WriteFile;

class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(eoDir.isValid()); }
    QString Path(const QString& name) const { return eoDir.filePath(name); }
    FolderItem Item(const QString& name) const { return FolderItem(Path(name)); }
    // A folder of that name holding `files` files.
    FolderItem Folder(const QString& name, int files) {
        QDir().mkpath(Path(name));
        for (int i = 0; i < files; ++i) WriteFile(Path(name + QStringLiteral("/f%1.xml").arg(i)), {});
        return Item(name);
    }

    QTemporaryDir eoDir;
};

// What one lane's replies brought.
struct Replies {
    std::vector<qint64> Files;
    modFiles::FolderScanner::Reply Reply() {
        return [this](const modFiles::FolderScan& scan) { Files.push_back(scan.Files); };
    }
};

}  // namespace

// ---- The pass ------------------------------------------------------------------------------

TEST_F(FolderScanTest, APassPicksTheFirstNamesInTheOrderOfTheSortedListing) {
    // Names whose order differs between a byte, a case-blind and a locale
    // order, given in no order, and more of them than the kept first names.
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("scan/Unterordner")));
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("scan/.versteckt")));
    const char* names[] = {"zeta.xml", "Alpha.xml", "alpha.xml", "\xc3\xa4rger.xml", "Zulu.xml", "10.xml",
                           "9.xml",    "_x.xml",    ".dot",      "\xc3\x9c" "ber.xml", "a b.xml", "\xf0\x9f\x98\x80.xml",
                           "\xef\xbc\xa1.xml"};
    for (const char* name : names) WriteFile(Path(QStringLiteral("scan/") + QString::fromUtf8(name)), {});
    for (int i = 149; i >= 0; --i) WriteFile(Path(QStringLiteral("scan/m%1.xml").arg(i, 3, 10, QLatin1Char('0'))), {});
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nirgends")), Path(QStringLiteral("scan/ins-leere"))));

    const FolderItem folder = Item(QStringLiteral("scan"));
    const QStringList sorted = modFiles::Folder_EntryNames(folder);
    ASSERT_EQ(sorted.size(), 13 + 150 + 3);
    for (const qsizetype first : {qsizetype(0), qsizetype(1), qsizetype(5), qsizetype(100), sorted.size(),
                                  sorted.size() + 10}) {
        SCOPED_TRACE(first);
        const modFiles::FolderScan scan = modFiles::Folder_Scan(folder, first);
        EXPECT_TRUE(scan.Read);
        EXPECT_EQ(scan.Entries, sorted.size());
        EXPECT_EQ(scan.Files, sorted.size() - 2);  // both sub-folders left out
        EXPECT_EQ(scan.FirstNames, sorted.mid(0, first));
    }

    for (const QString& none : {QStringLiteral("scan/a b.xml"), QStringLiteral("fehlt")}) {
        SCOPED_TRACE(none.toStdString());
        const modFiles::FolderScan scan = modFiles::Folder_Scan(Item(none), 10);
        EXPECT_FALSE(scan.Read);
        EXPECT_EQ(scan.Entries, 0);
        EXPECT_TRUE(scan.FirstNames.isEmpty());
    }
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("scan")), Path(QStringLiteral("link-scan"))));
    EXPECT_EQ(modFiles::Folder_Scan(Item(QStringLiteral("link-scan")), 10).Entries, 0);

    // A pass asked to stop gives nothing.
    const std::atomic<bool> stop{true};
    const modFiles::FolderScan stopped = modFiles::Folder_Scan(folder, 10, &stop);
    EXPECT_FALSE(stopped.Read);
    EXPECT_EQ(stopped.Entries, 0);
}

// ---- The cache ------------------------------------------------------------------------------

TEST_F(FolderScanTest, TheCacheKeepsASettledFolderAndNeverAnswersWithAStaleListing) {
    FolderPassGate passes;  // never shut: counts the passes
    const FolderItem old = Folder(QStringLiteral("alt"), 0);
    WriteFile(Path(QStringLiteral("alt/b.xml")), {});
    // The folder's change time cannot be set back: the cache's clock is put
    // an hour ahead, so the folder counts as settled.
    modFiles::Internal::SetScanClockForTests([] { return (qint64(::time(nullptr)) + 3600) * 1000000000; });
    modFiles::FolderScanCache cache;
    EXPECT_EQ(cache.Scan(old, 10).FirstNames, QStringList{"b.xml"});
    EXPECT_EQ(passes.Passes(), 1);
    // Kept: the same answer without a pass.
    EXPECT_EQ(cache.Scan(old, 10).FirstNames, QStringList{"b.xml"});
    EXPECT_EQ(passes.Passes(), 1);

    // A new entry changes the folder's times: read again.
    WriteFile(Path(QStringLiteral("alt/a.xml")), {});
    EXPECT_EQ(cache.Scan(old, 10).FirstNames, (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(passes.Passes(), 2);
    EXPECT_EQ(cache.Scan(old, 1).FirstNames, QStringList{"a.xml"});  // another bound, another pass
    EXPECT_EQ(passes.Passes(), 3);

    // A pass that was stopped is not kept.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(cache.Scan(old, 10, &stop).Read);
    EXPECT_TRUE(cache.Scan(old, 10).Read);
    EXPECT_EQ(passes.Passes(), 5);

    // With the real clock, a folder changed just now is read again at every
    // call, so a change within the same tick of the file system's clock is
    // not missed.
    modFiles::Internal::SetScanClockForTests({});
    const FolderItem recent = Folder(QStringLiteral("neu"), 1);
    EXPECT_EQ(cache.Scan(recent, 10).Entries, 1);
    EXPECT_EQ(cache.Scan(recent, 10).Entries, 1);
    EXPECT_EQ(passes.Passes(), 7);
    WriteFile(Path(QStringLiteral("neu/y.xml")), {});
    EXPECT_EQ(cache.Scan(recent, 10).Entries, 2);
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("neu/f0.xml"))));
    EXPECT_EQ(cache.Scan(recent, 10).FirstNames, QStringList{"y.xml"});

    // A folder that went away, or another folder at the same path.
    ASSERT_TRUE(QDir(Path(QStringLiteral("neu"))).removeRecursively());
    EXPECT_FALSE(cache.Scan(recent, 10).Read);
    ASSERT_TRUE(QDir(eoDir.path()).rename(QStringLiteral("alt"), QStringLiteral("neu")));
    EXPECT_EQ(cache.Scan(recent, 10).Entries, 2);
}

// ---- The worker ------------------------------------------------------------------------------

// While a pass runs, further requests wait for it and then share one pass:
// the running pass answers the lane that asked for it, the one pass after
// it answers every lane that asked meanwhile.
TEST_F(FolderScanTest, ARequestWhileAPassRunsStartsNoSecondPassButOneAfterIt) {
    const FolderItem folder = Folder(QStringLiteral("eingang"), 3);
    FolderPassGate gate;
    gate.Shut();
    Replies count, listing;  // before the scanner that keeps their replies
    modFiles::FolderScanner scanner;
    scanner.Request(0, folder, 100, count.Reply());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));

    WriteFile(Path(QStringLiteral("eingang/neu.xml")), {});
    for (int i = 0; i < 3; ++i) {
        scanner.Request(0, folder, 100, count.Reply());
        scanner.Request(1, folder, 100, listing.Reply());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(gate.Passes(), 1);
    EXPECT_FALSE(scanner.Idle());

    gate.Open();
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner.Idle(); }));
    EXPECT_EQ(gate.Passes(), 2);
    EXPECT_EQ(count.Files, (std::vector<qint64>{4, 4}));
    EXPECT_EQ(listing.Files, (std::vector<qint64>{4}));

    // Two lanes asking for the same folder in one turn share a pass.
    scanner.Request(0, folder, 100, count.Reply());
    scanner.Request(1, folder, 100, listing.Reply());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner.Idle(); }));
    EXPECT_EQ(gate.Passes(), 3);
    EXPECT_EQ(count.Files.size(), 3u);
    EXPECT_EQ(listing.Files.size(), 2u);
}

// A result that has arrived in the event queue but not yet been delivered is
// dropped when its lane has moved on meanwhile.
TEST_F(FolderScanTest, AResultForAFolderOrARequestNoLongerCurrentIsDropped) {
    const FolderItem first = Folder(QStringLiteral("erster"), 2);
    const FolderItem other = Folder(QStringLiteral("zweiter"), 5);
    const struct {
        const char* Name;
        std::function<void(modFiles::FolderScanner&, Replies&)> MoveOn;
        std::vector<qint64> Expected;
    } cases[] = {
        {"cancelled", [](modFiles::FolderScanner& s, Replies&) { s.Cancel(); }, {}},
        {"forgotten", [](modFiles::FolderScanner& s, Replies&) { s.Forget(0); }, {}},
        {"cancelled, then asked again",
         [&](modFiles::FolderScanner& s, Replies& r) {
             s.Cancel();
             s.Request(0, first, 100, r.Reply());
         },
         {2}},
        {"another folder", [&](modFiles::FolderScanner& s, Replies& r) { s.Request(0, other, 100, r.Reply()); }, {5}},
        {"another bound", [&](modFiles::FolderScanner& s, Replies& r) { s.Request(0, first, 1, r.Reply()); }, {2}},
        {"the same folder again", [&](modFiles::FolderScanner& s, Replies& r) { s.Request(0, first, 100, r.Reply()); },
         {2, 2}},
        // Last, since it adds an entry: the result on its way is of the folder
        // before the entry, the pass the request brings counts it.
        {"the same folder again, an entry added meanwhile",
         [&](modFiles::FolderScanner& s, Replies& r) {
             WriteFile(Path(QStringLiteral("erster/neu.xml")), {});
             s.Request(0, first, 100, r.Reply());
         },
         {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FolderPassGate gate;
        gate.Shut();
        Replies replies;
        modFiles::FolderScanner scanner;
        scanner.Request(0, first, 100, replies.Reply());
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
        gate.Open();
        // The pass ends and posts its result; nothing is delivered yet.
        ASSERT_TRUE(FolderPassGate::WaitQuietly([&] { return !scanner.PassRunning(); }));
        EXPECT_FALSE(scanner.Idle());
        c.MoveOn(scanner, replies);
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner.Idle(); }));
        EXPECT_EQ(replies.Files, c.Expected);
    }
}

TEST_F(FolderScanTest, StopEndsARunningPassAndTheWorkerAndALaterRequestStartsAnother) {
    const FolderItem folder = Folder(QStringLiteral("eingang"), 2);
    FolderPassGate gate;
    gate.Shut();  // held until the pass is asked to stop
    Replies replies;
    {
        modFiles::FolderScanner scanner;
        scanner.Request(0, folder, 100, replies.Reply());
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
        scanner.Stop();
        EXPECT_TRUE(gate.WorkersEnded());
        EXPECT_TRUE(scanner.Idle());

        gate.Open();
        scanner.Request(0, folder, 100, replies.Reply());
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner.Idle(); }));
        EXPECT_EQ(replies.Files, std::vector<qint64>{2});

        // The scanner's end stops a held pass too.
        gate.Shut();
        scanner.Request(0, folder, 100, replies.Reply());
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    }
    EXPECT_TRUE(gate.WorkersEnded());
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.Files, std::vector<qint64>{2});
}

// A running pass that none of its lanes wants any more is asked to stop, so
// the pass now wanted does not wait behind it; one that a lane still wants
// runs on and answers. The gate holds every pass until it opens, so a second
// pass while it is shut shows that the first one ended early.
TEST_F(FolderScanTest, ARunningPassNoLaneWantsAnyMoreIsAskedToStop) {
    const FolderItem first = Folder(QStringLiteral("erster"), 2);
    const FolderItem other = Folder(QStringLiteral("zweiter"), 5);
    using Scanner = modFiles::FolderScanner;
    const struct {
        const char* Name;
        bool BothLanes;  // lane 1 asks for the first folder too
        std::function<void(Scanner&, Replies&)> MoveOn;
        bool Stops;
        int PassesWhileShut, Passes;
        std::vector<qint64> Lane0, Lane1;
    } cases[] = {
        {"another folder", false, [&](Scanner& s, Replies& r) { s.Request(0, other, 100, r.Reply()); }, true, 2, 2, {5}, {}},
        {"another bound", false, [&](Scanner& s, Replies& r) { s.Request(0, first, 1, r.Reply()); }, true, 2, 2, {2}, {}},
        {"forgotten", false, [](Scanner& s, Replies&) { s.Forget(0); }, true, 1, 1, {}, {}},
        {"another folder and back in one turn", false,
         [&](Scanner& s, Replies& r) {
             s.Request(0, other, 100, r.Reply());
             s.Request(0, first, 100, r.Reply());
         },
         true, 2, 2, {2}, {}},
        {"the same folder again", false, [&](Scanner& s, Replies& r) { s.Request(0, first, 100, r.Reply()); }, false,
         1, 2, {2, 2}, {}},
        {"another lane still wants it", true, [&](Scanner& s, Replies& r) { s.Request(0, other, 100, r.Reply()); },
         false, 1, 2, {5}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FolderPassGate gate;
        gate.Shut();
        Replies lane0, lane1;
        Scanner scanner;
        scanner.Request(0, first, 100, lane0.Reply());
        if (c.BothLanes)
            scanner.Request(1, first, 100, lane1.Reply());
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
        c.MoveOn(scanner, lane0);
        EXPECT_EQ(gate.StopAsked(), c.Stops);
        QCoreApplication::processEvents();
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] {
            return gate.Passes() == c.PassesWhileShut && gate.Held() == c.PassesWhileShut - (c.Stops ? 1 : 0);
        }));
        EXPECT_FALSE(gate.StopAsked());
        gate.Open();
        ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner.Idle(); }));
        EXPECT_EQ(gate.Passes(), c.Passes);
        EXPECT_EQ(lane0.Files, c.Lane0);
        EXPECT_EQ(lane1.Files, c.Lane1);
    }
}

// A pass that does not come back when asked to stop (a share that no longer
// answers) holds neither Stop nor the scanner's end longer than the bound;
// the worker let go ends later without touching what has gone, and the next
// request gets a worker of its own.
TEST_F(FolderScanTest, StopLetsAStuckPassGoWithinItsBound) {
    const FolderItem folder = Folder(QStringLiteral("eingang"), 2);
    constexpr qint64 kBoundMs = modFiles::FolderScanner::kStopWaitMs + 800;
    FolderPassGate gate;
    gate.Stick();
    Replies replies;
    auto scanner = std::make_unique<modFiles::FolderScanner>();
    scanner->Request(0, folder, 100, replies.Reply());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    QElapsedTimer clock;
    clock.start();
    scanner->Stop();
    EXPECT_LT(clock.elapsed(), kBoundMs);
    EXPECT_TRUE(gate.StopAsked());
    EXPECT_FALSE(gate.WorkersEnded());
    EXPECT_TRUE(scanner->Idle());
    gate.Open();
    ASSERT_TRUE(FolderPassGate::WaitQuietly([&] { return gate.WorkersEnded(); }));

    scanner->Request(0, folder, 100, replies.Reply());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return scanner->Idle(); }));
    EXPECT_EQ(replies.Files, std::vector<qint64>{2});

    // The scanner goes while its worker is stuck; the worker ends after it.
    gate.Stick();
    scanner->Request(0, folder, 100, replies.Reply());
    ASSERT_TRUE(FolderPassGate::SpinUntil([&] { return gate.Held() == 1; }));
    clock.restart();
    scanner.reset();
    EXPECT_LT(clock.elapsed(), kBoundMs);
    EXPECT_FALSE(gate.WorkersEnded());
    gate.Open();
    ASSERT_TRUE(FolderPassGate::WaitQuietly([&] { return gate.WorkersEnded(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.Files, std::vector<qint64>{2});
}
