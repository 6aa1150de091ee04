// Which proxy the preview's images go through, as the desktop's settings say.
#include "preview/ImageProxy.h"

#include <QTest>
#include <QUrl>

// Checks the choice of a proxy in two steps: proxyFor reads the environment variables for a URL's
// scheme, and bypassesProxy matches a URL against a list of exceptions. The first is tested
// through the real environment of the process, which is why init clears it before each row; the
// second gets its list as an argument and needs no environment. An empty result from proxyFor
// means that no proxy is used.
class ImageProxyTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every row, not just once. Without it a row would see the variables
    // set by the row before it, or those of the machine the test runs on, and "none" could fail.
    void init()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }

    void theSchemesProxy_data()
    {
        QTest::addColumn<QByteArrayList>("environment");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("proxy");
        const QString http = QStringLiteral("http://images.example.org/b.png");
        const QString https = QStringLiteral("https://images.example.org/b.png");
        QTest::newRow("none") << QByteArrayList{} << http << QByteArray();
        QTest::newRow("http") << QByteArrayList{"http_proxy=http://p:3128"} << http << QByteArray("http://p:3128");
        QTest::newRow("https") << QByteArrayList{"http_proxy=http://p:1", "https_proxy=http://q:2"} << https
                               << QByteArray("http://q:2");
        // The fallback goes one way: an https address takes http_proxy when no https_proxy is set,
        // but an http address does not take https_proxy, as a later row shows.
        QTest::newRow("https through http_proxy where it names none of its own")
            << QByteArrayList{"http_proxy=http://p:1"} << https << QByteArray("http://p:1");
        // The value comes back as it was set, with no scheme put in front of q:2.
        QTest::newRow("capitals") << QByteArrayList{"HTTPS_PROXY=q:2"} << https << QByteArray("q:2");
        QTest::newRow("small letters before capitals")
            << QByteArrayList{"https_proxy=http://q:2", "HTTPS_PROXY=http://r:3"} << https << QByteArray("http://q:2");
        QTest::newRow("http does not take https_proxy")
            << QByteArrayList{"https_proxy=http://q:2"} << http << QByteArray();
        // The exception wins over a proxy that is set, and the answer is the same empty value as
        // with no proxy at all.
        QTest::newRow("an exception") << QByteArrayList{"http_proxy=p:1", "no_proxy=example.org"} << http
                                      << QByteArray();
        QTest::newRow("an exception in capitals")
            << QByteArrayList{"http_proxy=p:1", "NO_PROXY=example.org"} << http << QByteArray();
    }

    void theSchemesProxy()
    {
        QFETCH(QByteArrayList, environment);
        QFETCH(QString, address);
        QFETCH(QByteArray, proxy);
        // Split at the first equals sign only, so a value may hold more of them. The variables
        // stay set until the next call of init.
        for (const QByteArray& setting : environment)
            qputenv(setting.left(setting.indexOf('=')).constData(), setting.mid(setting.indexOf('=') + 1));
        QCOMPARE(korvane::proxyFor(QUrl(address)), proxy);
    }

    void exceptions_data()
    {
        QTest::addColumn<QByteArray>("exceptions");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("bypassed");
        const QString image = QStringLiteral("http://img.example.org/b.png");
        QTest::newRow("empty") << QByteArray() << image << false;
        QTest::newRow("every host") << QByteArray("*") << image << true;
        QTest::newRow("the domain") << QByteArray("example.org") << image << true;
        QTest::newRow("the domain, with a dot") << QByteArray(".example.org") << image << true;
        QTest::newRow("the domain, with a star") << QByteArray("*.example.org") << image << true;
        QTest::newRow("the host itself") << QByteArray("img.example.org") << image << true;
        // The end of the host matches as text, but not at a dot: a domain has to match whole
        // labels.
        QTest::newRow("a name that only ends alike") << QByteArray("ample.org") << image << false;
        QTest::newRow("another host of the domain") << QByteArray("www.example.org") << image << false;
        QTest::newRow("one of a list, blanks around")
            << QByteArray("localhost, .example.org ,10.0.0.0/8") << image << true;
        QTest::newRow("capitals, a trailing dot") << QByteArray("EXAMPLE.ORG.") << image << true;
        // The address names no port, so the exception's 80 is compared with the default of http.
        // The IPv6 row does the same with 443 for https.
        QTest::newRow("the port") << QByteArray("img.example.org:80") << image << true;
        QTest::newRow("another port") << QByteArray("img.example.org:8080") << image << false;
        QTest::newRow("an address") << QByteArray("93.184.216.34") << "http://93.184.216.34/b.png" << true;
        // Only the first 16 bits count, here 93.184, so the rest of the address may differ. The
        // next row differs within those bits, 185 against 184, and does not match.
        QTest::newRow("a block") << QByteArray("93.184.0.0/16") << "http://93.184.216.34/b.png" << true;
        QTest::newRow("outside the block") << QByteArray("93.185.0.0/16") << "http://93.184.216.34/b.png" << false;
        QTest::newRow("an IPv6 block") << QByteArray("2001:db8::/32") << "http://[2001:db8::1]/b.png" << true;
        QTest::newRow("an IPv6 address in brackets with its port")
            << QByteArray("[2001:db8::1]:443") << "https://[2001:db8::1]/b.png" << true;
        // The block holds every IPv4 address, yet a host given by name is not matched: it would
        // first have to be looked up.
        QTest::newRow("a block says nothing of names") << QByteArray("0.0.0.0/0") << image << false;
    }

    void exceptions()
    {
        QFETCH(QByteArray, exceptions);
        QFETCH(QString, address);
        QFETCH(bool, bypassed);
        QCOMPARE(korvane::bypassesProxy(exceptions, QUrl(address)), bypassed);
    }
};

QTEST_GUILESS_MAIN(ImageProxyTest)

#include "ImageProxyTest.moc"
