#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace TestSupport {

// Sets an environment variable for the lifetime of the guard (a null value
// unsets it); the variable's earlier value, or its absence, comes back at
// the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : esName(name), ebHad(qEnvironmentVariableIsSet(name)) {
        esOld = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (ebHad)
            qputenv(esName, esOld);
        else
            qunsetenv(esName);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* esName;
    bool ebHad;
    QByteArray esOld;
};

}  // namespace TestSupport
