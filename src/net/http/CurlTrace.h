#pragma once

#include <QString>

// Secrets out of diagnostic texts (debug traces, proxy texts) before they are
// kept or logged.
namespace CurlTrace {

// The text with the secrets replaced by "****":
//  - the value of every "Authorization:" and "Proxy-Authorization:" header
//    line (the scheme word stays: "Authorization: Basic ****");
//  - the value of every "Cookie:" and "Set-Cookie:" header line;
//  - every token after "Bearer ";
//  - the credentials of "user:password@host" and "scheme://user:password@host"
//    ("****@host").
// Everything else stays as it was.
QString MaskSecrets(const QString& text);

// Whether an absolute or scheme-relative URL names user information ("@"
// in its authority, "https://u:p@host/", "//u@host").
bool HasUserInfo(const QByteArray& url);

}  // namespace CurlTrace
