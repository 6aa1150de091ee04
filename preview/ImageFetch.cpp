#include "ImageFetch.h"
#include "ImageAddress.h"
#include "ImageProxy.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <map>
#include <utility>

namespace korvane {
namespace {

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HostAddress hostAddressOf(const curl_sockaddr& address)
{
    HostAddress host;
    if (address.family == AF_INET) {
        sockaddr_in ipv4;
        std::memcpy(&ipv4, &address.addr, sizeof ipv4);
        host.family = HostAddress::Family::IPv4;
        std::memcpy(host.bytes.data(), &ipv4.sin_addr, 4);
    } else if (address.family == AF_INET6) {
        sockaddr_in6 ipv6;
        std::memcpy(&ipv6, &address.addr, sizeof ipv6);
        host.family = HostAddress::Family::IPv6;
        std::memcpy(host.bytes.data(), &ipv6.sin6_addr, 16);
    }
    return host;
}

} // namespace

struct ImageNetwork::Private {
    Private()
    {
        // Once for the program, before any other use, and never undone: the process ends with it.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        multi = initialised ? curl_multi_init() : nullptr;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        if (!multi)
            return;
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Private::watchSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Private::setTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }

    ~Private()
    {
        for (auto& [socket, watch] : watches)
            unwatch(watch);
        if (multi)
            curl_multi_cleanup(multi);
    }

    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static void unwatch(Watch& watch)
    {
        // Possibly from within the notifier's own signal: it goes once the loop runs on.
        for (QSocketNotifier* notifier : {watch.read, watch.write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        watch = {};
    }

    static int watchSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
    {
        auto& d = *static_cast<Private*>(self);
        if (what == CURL_POLL_REMOVE) {
            if (const auto found = d.watches.find(socket); found != d.watches.end()) {
                unwatch(found->second);
                d.watches.erase(found);
            }
            return 0;
        }
        Watch& watch = d.watches[socket];
        const auto notifier = [&](QSocketNotifier*& made, QSocketNotifier::Type type, int event) {
            if (!made) {
                made = new QSocketNotifier(qintptr(socket), type);
                QObject::connect(made, &QSocketNotifier::activated, [&d, socket, event] { d.act(socket, event); });
            }
            return made;
        };
        notifier(watch.read, QSocketNotifier::Read, CURL_CSELECT_IN)->setEnabled(what & CURL_POLL_IN);
        notifier(watch.write, QSocketNotifier::Write, CURL_CSELECT_OUT)->setEnabled(what & CURL_POLL_OUT);
        return 0;
    }

    static int setTimer(CURLM*, long ms, void* self)
    {
        auto& d = *static_cast<Private*>(self);
        if (ms < 0)
            d.timer.stop();
        else
            d.timer.start(int(ms));
        return 0;
    }

    void act(curl_socket_t socket, int events);

    CURLM* multi = nullptr;
    QTimer timer;
    std::map<curl_socket_t, Watch> watches;
};

struct ImageFetch::Private {
    Private(ImageNetwork::Private& to, QByteArray first, Rules given, Done then)
        : network(to)
        , address(std::move(first))
        , rules(std::move(given))
        , done(std::move(then))
    {
    }

    ImageNetwork::Private& network;
    QByteArray address;
    Rules rules;
    Done done;
    CURL* easy = nullptr;
    bool added = false;
    // Whether the hop under way goes to its host directly, which is then checked at connect.
    bool direct = false;
    QDeadlineTimer deadline;
    QByteArray url;
    QByteArray proxy;
    QByteArray bytes;
    qint64 headBytes = 0;
    int redirects = 0;
    curl_slist* headers = nullptr;

    void request(const QByteArray& hop);
    void completed(CURLcode result);
    void finish(bool ok);
    void detach();

    static size_t body(char* data, size_t size, size_t count, void* self)
    {
        auto& d = *static_cast<Private*>(self);
        const size_t length = size * count;
        if (d.bytes.size() + qint64(length) > d.rules.maxBytes)
            return 0; // ends the transfer
        d.bytes.append(data, qsizetype(length));
        return length;
    }

    static size_t head(char*, size_t size, size_t count, void* self)
    {
        auto& d = *static_cast<Private*>(self);
        const size_t length = size * count;
        d.headBytes += qint64(length);
        return d.headBytes > ImageLimits::maxHeadBytes ? 0 : length;
    }

    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address)
    {
        const auto& d = *static_cast<const Private*>(self);
        if (purpose == CURLSOCKTYPE_IPCXN && d.direct && !d.rules.isPublic(hostAddressOf(*address)))
            return CURL_SOCKET_BAD;
        return socket(address->family, address->socktype, address->protocol);
    }
};

void ImageNetwork::Private::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        ImageFetch::Private* fetch = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &fetch);
        // May end other fetches, whose messages go with them.
        fetch->completed(message->data.result);
    }
}

ImageNetwork::ImageNetwork()
    : m_d(std::make_unique<Private>())
{
}

ImageNetwork::~ImageNetwork() = default;

ImageFetch::ImageFetch(ImageNetwork& network, QByteArray address, Rules rules, Done done)
    : m_d(std::make_unique<Private>(network.d(), std::move(address), std::move(rules), std::move(done)))
{
    Private& d = *m_d;
    d.easy = network.d().multi ? curl_easy_init() : nullptr;
    if (!d.easy)
        return;
    CURL* const easy = d.easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &d);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Ending a fetch never waits for the lookup of its name.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed hop by hop here, each with its own proxy and check.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/1.1 alone, direct or through a proxy: HTTP/2's multiplexing is of no use to a few images.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(d.rules.maxBytes));
    // Every encoding libcurl knows, decoded before the body is counted.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");
#ifdef _WIN32
    // As browsers do: a revocation server out of reach is no reason to refuse a certificate.
    curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    d.headers = curl_slist_append(d.headers, "Accept: image/png,image/gif,image/jpeg,image/*;q=0.8");
    // Nothing of a banner is kept, not even by a caching proxy: every Generate shows it live.
    d.headers = curl_slist_append(d.headers, "Cache-Control: no-cache");
    d.headers = curl_slist_append(d.headers, "Pragma: no-cache");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, d.headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::head);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &d);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Private::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &d);
}

ImageFetch::~ImageFetch()
{
    m_d->detach();
    if (m_d->easy)
        curl_easy_cleanup(m_d->easy);
    curl_slist_free_all(m_d->headers);
}

void ImageFetch::start()
{
    m_d->deadline.setRemainingTime(m_d->rules.deadlineMs);
    // Never answers from here: the caller may not be ready for it yet.
    QTimer::singleShot(0, this, [this] { m_d->request(m_d->address); });
}

void ImageFetch::Private::request(const QByteArray& hop)
{
    address = hop;
    bytes.clear();
    headBytes = 0;
    // Qt's reading serves the rules and the proxy; the request itself goes out as written, since
    // QUrl would write a lone "%" as "%25" and ask for another image than a browser asks for.
    const QUrl parsed = QUrl::fromEncoded(hop);
    const qint64 left = deadline.remainingTime();
    if (!easy || !isFetchableImageAddress(parsed) || left <= 0)
        return finish(false);
    proxy = proxyFor(parsed);
    direct = proxy.isEmpty();
    // No credentials, whatever the address says; and the fragment is not the server's.
    const qsizetype fragment = hop.indexOf('#');
    url = !parsed.userInfo().isEmpty() ? parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded()
          : fragment < 0               ? hop
                                       : hop.first(fragment);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // An empty proxy is none, whatever the environment says.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(left));
    added = curl_multi_add_handle(network.multi, easy) == CURLM_OK;
    if (!added)
        finish(false);
}

void ImageFetch::Private::completed(CURLcode result)
{
    detach();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK)
        return finish(false);
    const char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (isRedirect(status) && location) {
        if (++redirects > rules.maxRedirects)
            return finish(false);
        return request(QByteArray(location));
    }
    finish(status >= 200 && status < 300);
}

void ImageFetch::Private::detach()
{
    if (std::exchange(added, false))
        curl_multi_remove_handle(network.multi, easy);
}

void ImageFetch::Private::finish(bool ok)
{
    detach();
    if (!done)
        return;
    // The last thing done here: whoever is told may end this fetch.
    const Done told = std::exchange(done, {});
    told(ok ? std::exchange(bytes, {}) : QByteArray(), ok);
}

} // namespace korvane
