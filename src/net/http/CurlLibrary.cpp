#include "CurlLibrary.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <memory>

namespace {

QMutex gMutex;

// Opens the file and fills a table; null when anything is missing. The
// library is opened with local symbols, so that two libcurl builds can live in
// one process without one serving the other's calls.
std::unique_ptr<CurlApi> openLibrary(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto api = std::make_unique<CurlApi>();
    api->LibraryFile = file;
    bool complete = true;
    auto bind = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, symbol));
        complete = complete && slot != nullptr;
    };
    bind(api->global_init, "curl_global_init");
    bind(api->version, "curl_version");
    bind(api->easy_init, "curl_easy_init");
    bind(api->easy_cleanup, "curl_easy_cleanup");
    bind(api->easy_setopt, "curl_easy_setopt");
    bind(api->easy_getinfo, "curl_easy_getinfo");
    bind(api->easy_perform, "curl_easy_perform");
    bind(api->easy_strerror, "curl_easy_strerror");
    bind(api->slist_append, "curl_slist_append");
    bind(api->slist_free_all, "curl_slist_free_all");
    bind(api->mime_init, "curl_mime_init");
    bind(api->mime_free, "curl_mime_free");
    bind(api->mime_addpart, "curl_mime_addpart");
    bind(api->mime_name, "curl_mime_name");
    bind(api->mime_filename, "curl_mime_filename");
    bind(api->mime_type, "curl_mime_type");
    bind(api->mime_data, "curl_mime_data");
    bind(api->url, "curl_url");
    bind(api->url_cleanup, "curl_url_cleanup");
    bind(api->url_set, "curl_url_set");
    bind(api->url_get, "curl_url_get");
    bind(api->free, "curl_free");
    if (!complete || api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(handle);
        return nullptr;
    }
    // The handle stays open for the life of the process: transfers and the
    // library's own threads may run until the process ends.
    return api;
}

struct SystemLibrary {
    bool tried = false;
    std::unique_ptr<CurlApi> api;
};

const CurlApi* systemLibrary(SystemLibrary& slot, const QString& file) {
    QMutexLocker lock(&gMutex);
    if (!slot.tried) {
        slot.tried = true;
        slot.api = openLibrary(file);
    }
    return slot.api.get();
}

SystemLibrary gOpenSSL;
SystemLibrary gNative;
// Every external file opened so far, by canonical path; the last one serves.
QHash<QString, std::shared_ptr<CurlApi>> gExternalFiles;
std::shared_ptr<CurlApi> gExternal;

}  // namespace

namespace CurlLibrary {

const CurlApi* OpenSSL() {
    return systemLibrary(gOpenSSL, QStringLiteral("libcurl.so.4"));
}
const CurlApi* Native() {
    return systemLibrary(gNative, QStringLiteral("libcurl-gnutls.so.4"));
}

const CurlApi* External() {
    QMutexLocker lock(&gMutex);
    return gExternal.get();
}

const CurlApi* Any() {
    {
        QMutexLocker lock(&gMutex);
        for (const SystemLibrary* slot : {&gOpenSSL, &gNative})
            if (slot->api)
                return slot->api.get();
        if (gExternal)
            return gExternal.get();
    }
    if (const CurlApi* api = OpenSSL())
        return api;
    return Native();
}

bool LoadExternal(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString key = info.canonicalFilePath();
    QMutexLocker lock(&gMutex);
    if (auto known = gExternalFiles.value(key)) {
        gExternal = known;
        return true;
    }
    std::shared_ptr<CurlApi> api = openLibrary(key);
    if (!api)
        return false;
    gExternalFiles.insert(key, api);
    gExternal = api;
    return true;
}

}  // namespace CurlLibrary
