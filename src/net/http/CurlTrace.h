#pragma once

#include <QString>

// Secrets out of diagnostic texts (debug traces, header blocks, proxy texts)
// before they are kept or logged.
namespace CurlTrace {

// The text with the secrets replaced by "****":
//  - the value of every "Authorization:" and "Proxy-Authorization:" header
//    line (the scheme word stays: "Authorization: Basic ****");
//  - the value of every cookie header line: "Cookie:", "Set-Cookie:" and
//    "Set-Cookie2:", in any letter case;
//  - every line that continues such a header (a folded header: the next
//    lines that begin with a blank), after its leading blanks;
//  - every token after "Bearer ";
//  - the credentials of "user:password@host" and "scheme://user:password@host"
//    ("****@host");
//  - the login name of libcurl's trace line "Server auth using Basic with
//    user 'name'" (and its proxy form): "with user '****'".
// Everything else stays as it was, line ends included.
QString MaskSecrets(const QString& text);

// MaskSecrets for a text that comes line by line, as libcurl hands a trace
// its incoming header lines: it remembers whether the last line belonged to
// a masked header, so that a line continuing it is masked too. One masker
// per stream of lines, new for every transfer.
class HeaderMasker {
public:
    // The line (without its line end) with its secrets masked.
    QString Line(const QString& line);

private:
    bool ebInSecretHeader = false;
};

}  // namespace CurlTrace
