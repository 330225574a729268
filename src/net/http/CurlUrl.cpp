#include "CurlUrl.h"

#include "net/http/CurlLibrary.h"

namespace {

// How libcurl reads the URL set for a transfer, and a redirect target it follows.
constexpr unsigned int kRequestFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;
constexpr unsigned int kFollowFlags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;

// One URL handle of the parser, freed with it.
class UrlHandle {
public:
    explicit UrlHandle(const CurlApi* api) : eoApi(api), eoHandle(api ? api->url() : nullptr) {}
    ~UrlHandle() {
        if (eoHandle)
            eoApi->url_cleanup(eoHandle);
    }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    bool IsValid() const { return eoHandle != nullptr; }
    // The text up to its first NUL, as libcurl reads a C string.
    bool Set(CURLUPart component, const QByteArray& text, unsigned int flags) {
        return eoApi->url_set(eoHandle, component, text.constData(), flags) == CURLUE_OK;
    }
    void Clear(CURLUPart component) { eoApi->url_set(eoHandle, component, nullptr, 0); }
    std::optional<QByteArray> Get(CURLUPart component, unsigned int flags = 0) {
        char* text = nullptr;
        if (eoApi->url_get(eoHandle, component, &text, flags) != CURLUE_OK)
            return std::nullopt;
        QByteArray copy(text ? text : "");
        if (text)
            eoApi->free(text);
        return copy;
    }

    std::optional<CurlUrl::UrlOrigin> Read() {
        const std::optional<QByteArray> scheme = Get(CURLUPART_SCHEME);
        if (!scheme)
            return std::nullopt;
        CurlUrl::UrlOrigin origin;
        origin.Scheme = QString::fromUtf8(*scheme).toLower();
        origin.Host = QString::fromUtf8(Get(CURLUPART_HOST).value_or(QByteArray()));
        origin.Port = Get(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or(QByteArray()).toLongLong();
        // libcurl names no port here when the URL's is the scheme's default.
        origin.DefaultPort = !Get(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
        origin.UserInfo = Get(CURLUPART_USER) || Get(CURLUPART_PASSWORD) || Get(CURLUPART_OPTIONS);
        return origin;
    }

private:
    const CurlApi* eoApi;
    CURLU* eoHandle;
};

enum class Outcome { Followed, TargetRefused, Undecided };

Outcome Follow(const CurlApi* api, const QByteArray& current, const QByteArray& location,
               std::optional<CurlUrl::UrlOrigin>* target) {
    UrlHandle url(api);
    if (!url.IsValid() || !url.Set(CURLUPART_URL, current, kRequestFlags))
        return Outcome::Undecided;
    url.Clear(CURLUPART_USER);
    url.Clear(CURLUPART_PASSWORD);
    url.Clear(CURLUPART_OPTIONS);
    if (!url.Set(CURLUPART_URL, location, kFollowFlags))
        return Outcome::TargetRefused;
    *target = url.Read();
    return *target ? Outcome::Followed : Outcome::Undecided;
}

bool IsCurlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

namespace CurlUrl {

QString UrlOrigin::HostHeader() const {
    return DefaultPort ? Host : Host + QLatin1Char(':') + QString::number(Port);
}

std::optional<UrlOrigin> Request(const CurlApi* api, const QByteArray& url) {
    UrlHandle handle(api);
    if (!handle.IsValid() || !handle.Set(CURLUPART_URL, url, kRequestFlags))
        return std::nullopt;
    return handle.Read();
}

std::optional<UrlOrigin> Redirect(const CurlApi* api, const QByteArray& current, const QByteArray& location) {
    std::optional<UrlOrigin> target;
    Follow(api, current, location, &target);
    return target;
}

bool RedirectHasUserInfo(const CurlApi* api, const QByteArray& current, const QByteArray& location) {
    std::optional<UrlOrigin> target;
    switch (Follow(api, current, location, &target)) {
        case Outcome::Followed:
            return target->UserInfo;
        case Outcome::TargetRefused:
            return false;
        case Outcome::Undecided:
            break;
    }
    return true;
}

bool HasUserInfo(const QByteArray& url) {
    const CurlApi* api = CurlLibrary::Any();
    if (!api)
        return true;
    const std::optional<UrlOrigin> origin = Request(api, url);
    return origin && origin->UserInfo;
}

QByteArray HeaderValue(const QByteArray& line) {
    // libcurl reads the line as a C string.
    const QByteArray text = line.left(line.indexOf('\0') < 0 ? line.size() : line.indexOf('\0'));
    const qsizetype colon = text.indexOf(':');
    qsizetype start = colon < 0 ? text.size() : colon + 1;
    while (start < text.size() && IsCurlSpace(text.at(start))) ++start;
    qsizetype end = text.indexOf('\r', start);
    if (end < 0)
        end = text.indexOf('\n', start);
    if (end < 0)
        end = text.size();
    while (end > start && IsCurlSpace(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

}  // namespace CurlUrl
