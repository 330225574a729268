#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct CurlApi;

// URLs read by libcurl's own parser with the flags libcurl itself uses, so
// that a decision about a URL holds for the URL a transfer really goes to.
namespace CurlUrl {

// What libcurl makes of a URL: where it goes, and whether it names a login.
struct UrlOrigin {
    QString Scheme;           // lower case
    QString Host;             // as libcurl has it (an IPv6 address in brackets)
    qint64 Port = 0;          // the scheme's default when the URL names none
    bool DefaultPort = true;  // Port is the scheme's default (named or not)
    bool UserInfo = false;    // the URL names a user, a password or login options

    // The value of a Host header for this origin: the host, and ":port" where
    // the port is not the scheme's default ("[::1]:8443", "h").
    QString HostHeader() const;
};

// A request's URL as libcurl reads it when it is set as the transfer's URL.
// None when libcurl refuses the text, or without a parser.
std::optional<UrlOrigin> Request(const CurlApi* api, const QByteArray& url);

// The URL libcurl goes to when it follows the redirect target `location` from
// the URL `current`: a relative target is resolved against `current` as
// libcurl resolves it. The user information of `current` is left out, so
// that UserInfo tells the target's own. None when libcurl refuses the target
// (it then does not follow it either), when `current` is no URL, or without
// a parser.
std::optional<UrlOrigin> Redirect(const CurlApi* api, const QByteArray& current, const QByteArray& location);

// Whether following the redirect target `location` from `current` would take
// user information along: true when the target names some, and when that
// cannot be told (no parser, `current` no URL); false when libcurl refuses
// the target.
bool RedirectHasUserInfo(const CurlApi* api, const QByteArray& current, const QByteArray& location);

// Whether the text, set as a request's URL, names user information (read by
// CurlLibrary::Any); true without a library, false for a text libcurl refuses.
bool HasUserInfo(const QByteArray& url);

// The value of a header line ("Location: value\r\n") as libcurl takes it: from
// the first non-blank after the colon up to the first CR (else LF, else the
// end), trailing blanks dropped.
QByteArray HeaderValue(const QByteArray& line);

}  // namespace CurlUrl
