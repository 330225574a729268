#pragma once

#include <curl/curl.h>

#include <QString>

// The one libcurl wrapper of the program: a table of the libcurl entry points
// the program calls, filled from a shared library opened at run time. Nothing
// in the program links libcurl at load time, so a libcurl build can be chosen
// per transfer and the program starts without touching one.
//
// Three libraries can serve:
//  - OpenSSL():  "libcurl.so.4", libcurl with OpenSSL, opened on first use;
//  - Native():   "libcurl-gnutls.so.4", libcurl with the system's own TLS
//                engine and certificate store, opened on first use;
//  - External(): the library file that LoadExternal opened last; none until then.
// A table, once filled, stays for the life of the process. curl_global_init
// runs once per library, when its table is filled. All functions are
// thread-safe; a table is immutable after it has been filled.
struct CurlApi {
    // The file that was opened ("libcurl.so.4" or the external file's path).
    QString LibraryFile;

    CURLcode (*global_init)(long flags) = nullptr;
    char* (*version)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL* handle) = nullptr;
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* handle) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    curl_mime* (*mime_init)(CURL* handle) = nullptr;
    void (*mime_free)(curl_mime* mime) = nullptr;
    curl_mimepart* (*mime_addpart)(curl_mime* mime) = nullptr;
    CURLcode (*mime_name)(curl_mimepart* part, const char* name) = nullptr;
    CURLcode (*mime_filename)(curl_mimepart* part, const char* name) = nullptr;
    CURLcode (*mime_type)(curl_mimepart* part, const char* type) = nullptr;
    CURLcode (*mime_data)(curl_mimepart* part, const char* data, size_t size) = nullptr;
    // libcurl's own URL parser (CurlUrl.h reads URLs with it).
    CURLU* (*url)() = nullptr;
    void (*url_cleanup)(CURLU* handle) = nullptr;
    CURLUcode (*url_set)(CURLU* handle, CURLUPart part, const char* content, unsigned int flags) = nullptr;
    CURLUcode (*url_get)(CURLU* handle, CURLUPart part, char** content, unsigned int flags) = nullptr;
    void (*free)(void* pointer) = nullptr;
};

namespace CurlLibrary {

// The tables of the two libraries named by the system; null when the library
// cannot be opened or lacks an entry point.
const CurlApi* OpenSSL();
const CurlApi* Native();

// The external library's table; null until LoadExternal has succeeded.
const CurlApi* External();
// For work that needs some libcurl rather than a particular build (reading
// URLs): a library the process has opened already (OpenSSL, system, external,
// in that order), else the first of OpenSSL() and Native() that opens; null
// when none does.
const CurlApi* Any();
// Opens the library file and makes it the external library of the process.
// True when it is loaded, also when that very file is loaded already; false
// (and the previous external library stays) when it cannot be opened or is no
// libcurl.
bool LoadExternal(const QString& path);

}  // namespace CurlLibrary
