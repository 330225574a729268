#pragma once

// Shared pieces of the HTTP transport tests: an application object with an
// in-memory settings store whose log lines are captured through the log sink,
// a scripted back-end behind the by-name facade, and a client that shows its
// protected state.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "net/http/CPVWebClient.h"
#include "net/http/CPVWebClientSSL.h"
#include "settings/CSettings.h"

// Runs the main thread's event loop until the condition holds or the
// deadline passes; the condition's last answer.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 20000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class HttpTestApp : public AppObjectBase {
public:
    HttpTestApp() : eoScope(this) {
        AppObjectBase::SetLogSink([this](const QString& line) {
            QMutexLocker lock(&eoMutex);
            eaLines << line;
        });
    }
    ~HttpTestApp() override { AppObjectBase::SetLogSink({}); }

    std::shared_ptr<CSettings> Settings_App() override { return eoSettings; }

    void Set(const QString& address, const QString& value) { eoSettings->SetAsString(address, value); }
    void DropSettings() { eoSettings.reset(); }

    // The lines written so far ("<date> <time> <text>").
    QStringList Lines() const {
        QMutexLocker lock(&eoMutex);
        return eaLines;
    }
    QString AllLines() const { return Lines().join(QLatin1Char('\n')); }
    // How many lines carry exactly the text after their date and time.
    int Count(const QString& text) const {
        int n = 0;
        for (const QString& line : Lines())
            n += line.endsWith(QLatin1Char(' ') + text) && !line.endsWith(QLatin1Char(' ') + QLatin1Char(' ') + text);
        return n;
    }
    void ClearLines() {
        QMutexLocker lock(&eoMutex);
        eaLines.clear();
    }

private:
    std::shared_ptr<CSettings> eoSettings = std::make_shared<CSettings>();
    mutable QMutex eoMutex;
    QStringList eaLines;
    AppAccess::ScopedApp eoScope;
};

// A scripted back-end: it keeps what is written, answers what the test set,
// and lacks the members named in Lacking.
class FakeBackend : public CurlBackend {
public:
    QSet<QString> Lacking;                // lower-case member names
    QHash<QString, QVariant> Properties;  // lower-case names
    QList<QPair<QString, QVariantList>> Calls;
    qint64 PerformResult = 0;
    qint64 ResponseCode = 0;
    QString ContentType;
    int Performs = 0;
    ProgressHandler Handler;
    std::function<void()> DuringPerform;  // runs inside Perform, on the transfer's thread

    bool SetProperty(const QString& name, const QVariant& value) override {
        if (Lacking.contains(name.toLower()))
            return false;
        Properties.insert(name.toLower(), value);
        return true;
    }
    std::optional<QVariant> Property(const QString& name) const override {
        if (Lacking.contains(name.toLower()))
            return std::nullopt;
        return Properties.value(name.toLower());
    }
    bool CallMethod(const QString& name, const QVariantList& parameters) override {
        if (Lacking.contains(name.toLower()))
            return false;
        Calls.append({name, parameters});
        return true;
    }
    std::optional<QVariant> CallFunction(const QString& name, const QVariantList&) override {
        const QString key = name.toLower();
        if (Lacking.contains(key))
            return std::nullopt;
        if (key == "perform" || key == "performmt") {
            ++Performs;
            if (DuringPerform)
                DuringPerform();
            return PerformResult;
        }
        if (key == "getinforesponsecode")
            return ResponseCode;
        if (key == "getinfocontenttype")
            return ContentType;
        return std::nullopt;
    }
    void SetProgressHandler(ProgressHandler handler) override { Handler = std::move(handler); }
    void SetWriteSink(WriteSink) override {}

    QVariant Value(const QString& name) const { return Properties.value(name.toLower()); }
    // The parameters of the last call of that method.
    QVariantList LastCall(const QString& name) const {
        for (auto it = Calls.rbegin(); it != Calls.rend(); ++it)
            if (it->first.compare(name, Qt::CaseInsensitive) == 0)
                return it->second;
        return {};
    }
};

// A facade over a given back-end.
class FakeFacade : public NBCURLAbstract {
public:
    explicit FakeFacade(std::unique_ptr<CurlBackend> backend) { Init_Backend(std::move(backend)); }
};

// A client over a given facade, with its protected state in view.
class TestClient : public CPVWebClient {
public:
    explicit TestClient(std::unique_ptr<NBCURLAbstract> curl) : CPVWebClient(std::move(curl)) {}
    // A client over a fresh FakeBackend, reachable through Fake.
    static std::unique_ptr<TestClient> OverFake(FakeBackend*& fake) {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        return std::make_unique<TestClient>(std::make_unique<FakeFacade>(std::move(backend)));
    }
    qint64 ErrorNumber() const { return Error; }
    QString ErrorText() const { return ErrorMessage; }
    NBCURLAbstract* Curl() const { return eoCURL.get(); }
};

// An HTTPS client with its facade in view.
class TestClientSSL : public CPVWebClientSSL {
public:
    NBCURLAbstract* Curl() const { return eoCURL.get(); }
    qint64 ErrorNumber() const { return Error; }
};
