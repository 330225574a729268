#pragma once

#include <QString>

// Secrets out of diagnostic texts (debug traces, proxy texts) before they are
// kept or logged.
namespace CurlTrace {

// The text with the secrets replaced by "****":
//  - the value of every "Authorization:" and "Proxy-Authorization:" header
//    line (the scheme word stays: "Authorization: Basic ****");
//  - the value of every cookie header line: "Cookie:", "Set-Cookie:" and
//    "Set-Cookie2:", in any letter case;
//  - every token after "Bearer ";
//  - the credentials of "user:password@host" and "scheme://user:password@host"
//    ("****@host").
// Everything else stays as it was.
QString MaskSecrets(const QString& text);

}  // namespace CurlTrace
