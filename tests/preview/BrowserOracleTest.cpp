// The preview against a real browser: for each of the program's own lines, Debian's Chromium
// (headless) loads it as a web page through a local recording proxy, and the images it asks for and
// the links it makes are compared with what the preview's own functions ask for (PreviewImages,
// through the same proxy) and link (showPreviewText) on the same line at the same page address.
#include "RecordingProxy.h"

#include "banner/BannerCatalogue.h"
#include "banner/Snippet.h"
#include "preview/PreviewDocument.h"
#include "preview/PreviewImages.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <unistd.h>

using namespace korvane;

namespace {

// Where the line stands: a page of the user's site.
const QString pageAddress = QStringLiteral("http://page.example/banner/result.html");

// Before the line, so that nothing the line leaves open can swallow it: once the page has loaded,
// the http and https links it renders with some area to click (as a.href gives them), for --dump-dom
// to print.
const QByteArray linkProbe = R"(<script>
addEventListener("load", () => {
  const links = [];
  for (const a of document.querySelectorAll("a[href]"))
    if ([...a.getClientRects()].some((r) => r.width > 0 && r.height > 0) && (a.protocol === "http:" || a.protocol === "https:") && !links.includes(a.href))
      links.push(a.href);
  const out = document.createElement("pre");
  out.id = "korvane-links";
  out.textContent = JSON.stringify(links);
  document.documentElement.append(out);
});
</script>)";

QStringList sortedUnique(QStringList list)
{
    list.sort();
    list.removeDuplicates();
    return list;
}

// What the browser asks for of its own accord, whatever the flags say.
bool isBrowserTraffic(const QString& request)
{
    static const QRegularExpression own(
        QStringLiteral(R"(^(https?://)?[^/]*\.(google\.com|googleapis\.com|gstatic\.com|gvt1\.com)(:\d+)?(/|$))"));
    return own.match(request).hasMatch() || request.endsWith(QLatin1String("/favicon.ico"));
}

QString unescapeHtmlText(QString text)
{
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&nbsp;"), QStringLiteral("\u00a0"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The links of the document, as a browser reads their targets, each once.
QStringList paneLinks(const QTextDocument& document)
{
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString address = it.fragment().charFormat().property(PreviewLinkProperty::address).toString();
            if (!address.isEmpty() && !links.contains(address))
                links << address;
        }
    }
    return links;
}

} // namespace

class BrowserOracleTest : public QObject {
    Q_OBJECT

public:
    explicit BrowserOracleTest(RecordingProxy& proxy)
        : m_proxy(proxy)
    {
    }

private:
    RecordingProxy& m_proxy;
    QString m_chromium;

    // What Chromium asks for and links on the page holding the line.
    std::pair<QStringList, QStringList> browser(const QByteArray& line)
    {
        m_proxy.clearRequests();
        m_proxy.setPage(pageAddress, linkProbe + line);
        QTemporaryDir profile;
        QStringList arguments{QStringLiteral("--headless"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + profile.path(),
                              QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(m_proxy.serverPort()),
                              QStringLiteral("--proxy-bypass-list=<-loopback>"),
                              QStringLiteral("--dump-dom"),
                              pageAddress};
        // Its sandbox does not start as root.
        if (geteuid() == 0)
            arguments.prepend(QStringLiteral("--no-sandbox"));
        QProcess chromium;
        chromium.setProcessChannelMode(QProcess::SeparateChannels);
        chromium.start(m_chromium, arguments);
        // The proxy answers on this thread: wait with the loop running.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(chromium.state() == QProcess::NotRunning, 60000); }();
        if (chromium.state() != QProcess::NotRunning) {
            chromium.kill();
            chromium.waitForFinished();
        }
        const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
        static const QRegularExpression probe(QStringLiteral(R"(<pre id="korvane-links">(.*?)</pre>)"));
        const QRegularExpressionMatch found = probe.match(dom);
        QStringList links;
        if (found.hasMatch()) {
            for (const QJsonValue link : QJsonDocument::fromJson(unescapeHtmlText(found.captured(1)).toUtf8()).array())
                links << link.toString();
        } else {
            links << QStringLiteral("(no links read: %1)")
                         .arg(QString::fromUtf8(chromium.readAllStandardError()).left(500));
        }
        QStringList requests;
        for (const QString& request : m_proxy.requests()) {
            if (request != pageAddress && !isBrowserTraffic(request))
                requests << request;
        }
        return {sortedUnique(requests), links};
    }

    // What the preview asks for and links on the same page.
    std::pair<QStringList, QStringList> pane(const QByteArray& line)
    {
        QTextDocument document;
        document.setBaseUrl(QUrl(pageAddress));
        const PreviewContent content = showPreviewText(document, QString::fromUtf8(line));
        PreviewImages images;
        images.setDeadline(10000);
        QSignalSpy settled(&images, &PreviewImages::settled);
        m_proxy.clearRequests();
        images.load(document, content.unshownImages);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, 15000); }();
        return {sortedUnique(m_proxy.requests()), paneLinks(document)};
    }

private slots:
    void initTestCase()
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            QSKIP("Debian's chromium is not installed (scripts/test installs it)");
    }

    // The issue's table of forms, then the forms that matched already, each in the site (the link)
    // and, where a field carries it, in the IP or port (the banner's address).
    void thePaneAsksForAndLinksWhatTheBrowserDoes_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("kind");
        const QString site = QStringLiteral("https://my-clan.example/forum/");
        const QString ip = QStringLiteral("203.0.113.5");
        const QString port = QStringLiteral("27015");
        QTest::newRow("an IP with a trailing newline") << site << ip + "\n" << port << 1;
        QTest::newRow("an IP with a trailing CR LF") << site << ip + "\r\n" << port << 4;
        QTest::newRow("an IP with a trailing tab") << site << ip + "\t" << port << 8;
        QTest::newRow("a port with a trailing newline") << site << ip << port + "\r\n" << 2;
        QTest::newRow("a site with a leading no-break space")
            << QStringView(u"\u00a0").toString() + site << ip << port << 1;
        QTest::newRow("a site with a trailing no-break space")
            << site + QStringView(u"\u00a0").toString() << ip << port << 1;
        QTest::newRow("an IP with a no-break space") << site << ip + QStringView(u"\u00a0").toString() << port << 1;
        QTest::newRow("a tab inside the site") << "https://my-clan.example/fo\trum/" << ip << port << 1;
        QTest::newRow("a newline inside the site") << "https://my-clan.exa\r\nmple/forum/" << ip << port << 1;
        QTest::newRow("a tab inside the IP") << site << "203.0.\t113.5" << port << 1;
        QTest::newRow("a site without a scheme") << "my-clan.example/forum" << ip << port << 1;
        QTest::newRow("a scheme-relative site") << "//my-clan.example/forum/" << ip << port << 1;
        QTest::newRow("an empty site") << "" << ip << port << 1;
        QTest::newRow("the untouched prompt") << "Введите адрес сайта" << ip << port << 1;
        QTest::newRow("lone percent signs in the site") << "https://my-clan.example/100%/a%20b%zz" << ip << port << 1;
        QTest::newRow("lone percent signs in the IP") << site << ip + "%/a%20b%zz" << port << 1;
        QTest::newRow("backslashes in the site") << "https:\\\\my-clan.example\\forum\\" << ip << port << 1;
        QTest::newRow("a backslash after the IP") << site << ip + "\\" << port << 1;
        QTest::newRow("an img hidden pasted in")
            << site + "\"><img hidden src=\"http://img.example/hidden.png\"><a href=\"" + site << ip << port << 1;
        QTest::newRow("an a hidden pasted in")
            << site + "\"></a><a hidden href=\"http://hidden.example/\">x</a><a href=\"" << ip << port << 1;

        QTest::newRow("quotes, < and > in the site") << "https://my-clan.example/\"<x>'" << ip << port << 1;
        QTest::newRow("&amp; and a bare & before entity-like names")
            << "https://my-clan.example/?a=1&amp;b=2&copy=3&not;x&lt" << ip << port << 1;
        QTest::newRow("spaces") << "https://my-clan.example/a b/?c d#e f" << ip << "27 015" << 1;
        QTest::newRow("a Cyrillic host, path and query") << "https://клан.рф/форум?ник=имя"
                                                         << "сервер" << port << 1;
        QTest::newRow("trailing newlines in the site") << site + "\r\n\r\n" << ip << port << 1;
        QTest::newRow("a port and a fragment") << "https://my-clan.example:8443/forum/#top" << ip << port << 1;
        QTest::newRow("user info") << "https://user:pass@my-clan.example/"
                                   << "user@" + ip << port << 1;
        QTest::newRow("IPv4 and IPv6 hosts") << "http://198.51.100.7/"
                                             << "[2001:db8::1]" << port << 1;
        QTest::newRow("IPv4 number forms") << "http://0x7f.1/" << ip << port << 1;
        QTest::newRow("upper case") << "HTTPS://MY-CLAN.EXAMPLE/FORUM/" << ip << port << 1;
        QTest::newRow("http:/ forms") << "http:/my-clan.example/forum/" << ip << port << 1;
        QTest::newRow("https: without slashes") << "https:my-clan.example" << ip << port << 1;
        QTest::newRow("empty IP and port") << site << ""
                                           << "" << 1;
        QTest::newRow("a host Qt does not read") << "https://my'clan.example/" << ip << port << 1;
        QTest::newRow("dot segments") << "https://my-clan.example/a/../b/./%2e%2E/c"
                                      << "../.." << port << 1;
    }

    void thePaneAsksForAndLinksWhatTheBrowserDoes()
    {
        QFETCH(QString, site);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(int, kind);
        const std::string line = buildSnippet(BannerCatalogue::at(kind),
                                              SnippetInputs{site.toStdString(), ip.toStdString(), port.toStdString()});
        const QByteArray bytes = QByteArray::fromStdString(line) + "\r\n";
        const auto [browserRequests, browserLinks] = browser(bytes);
        const auto [paneRequests, paneLinkList] = pane(bytes);
        qInfo("line: %s", line.c_str());
        qInfo("Chromium asks for %s, links %s", qPrintable(browserRequests.join(u' ')),
              qPrintable(browserLinks.join(u' ')));
        QCOMPARE(paneLinkList, browserLinks);
        QCOMPARE(paneRequests, browserRequests);
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    RecordingProxy proxy;
    // The desktop's proxy setting, which the preview follows as a browser does.
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    BrowserOracleTest test(proxy);
    return QTest::qExec(&test, argc, argv);
}

#include "BrowserOracleTest.moc"
