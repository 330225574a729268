#pragma once

#include <QString>
#include <QStringList>

// What the web-service clients share in building their endpoint lists.
namespace ServiceEndpoints {

// The environment groups, by word (letter case ignored):
//   Production  "public", "prod", "produktiv", "produktion", "production"
//   Beta        "beta"
//   Test        "test", "testumgebung", "dev", "develop", "development"
//   Local       any other word, "debug" and "" among them
enum class Stage { Production, Beta, Test, Local };
Stage StageOf(const QString& environment);

// A host setting (section=key=default) of the program's own settings file;
// the default without an application or store, and for an empty value.
QString HostSetting(const char* address);

// One endpoint entry: "https://" host, the path with a "/" at both ends, "v",
// the version, "/". A scheme written in the host text is dropped: the services
// are reached over https only, whatever the verification switches say.
QString Entry(const QString& host, const QString& path, qint64 version);

// The endpoint origins of every host setting of section "api" (update and
// login services, each configured value or its default): the base entry
// (Entry with no path) of each, once. Their scheme, host and port are the
// only ones the web-service login may go to (CPVWebClient::Set_CredentialHosts).
QStringList CredentialHosts();

}  // namespace ServiceEndpoints
