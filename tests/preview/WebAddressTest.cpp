// Addresses read by the URL Standard's basic URL parser, written back by its serializer.
#include "preview/WebAddress.h"

#include <QTest>

using namespace korvane;

class WebAddressTest : public QObject {
    Q_OBJECT

private slots:
    void parsed_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("base");
        // Empty where the parser fails.
        QTest::addColumn<QString>("href");
        const QString page = QStringLiteral("http://page.example/dir/page.html?q#f");
        QTest::newRow("C0 controls and spaces at the ends") << "\x01\x1f http://a.example/ \x7f"
                                                            << ""
                                                            << "http://a.example/%20%7F";
        QTest::newRow("tabs and newlines anywhere") << "ht\ttp://a.ex\nample/p\ra\tth?q\n#f\t"
                                                    << ""
                                                    << "http://a.example/path?q#f";
        QTest::newRow("a no-break space is kept") << QStringView(u"http://a.example/\u00a0").toString() << ""
                                                  << "http://a.example/%C2%A0";
        QTest::newRow("backslashes") << "http:\\\\a.example\\b\\c"
                                     << ""
                                     << "http://a.example/b/c";
        QTest::newRow("path set") << "http://a.example/ \"#"
                                  << ""
                                  << "http://a.example/%20%22#";
        QTest::newRow("path set after a slash") << "http://a.example/<>^`{}|[]'~%/"
                                                << ""
                                                << "http://a.example/%3C%3E%5E%60%7B%7D|[]'~%/";
        QTest::newRow("special-query set") << "http://a.example/?<>\"' ^`{}|#"
                                           << ""
                                           << "http://a.example/?%3C%3E%22%27%20^`{}|#";
        QTest::newRow("fragment set") << "http://a.example/#<>\"' ^`{}|#"
                                      << ""
                                      << "http://a.example/#%3C%3E%22'%20^%60{}|#";
        QTest::newRow("userinfo set") << "http://a b:c:d@e@a.example/"
                                      << ""
                                      << "http://a%20b:c%3Ad%40e@a.example/";
        QTest::newRow("escapes kept as written") << "http://a.example/%7e%2F%zz%"
                                                 << ""
                                                 << "http://a.example/%7e%2F%zz%";
        QTest::newRow("dot segments") << "http://a.example/a/./b/../../c/%2e%2E/d/%2e"
                                      << ""
                                      << "http://a.example/d/";
        QTest::newRow("default port dropped") << "https://a.example:0443/"
                                              << ""
                                              << "https://a.example/";
        QTest::newRow("other port kept") << "http://a.example:08080"
                                         << ""
                                         << "http://a.example:8080/";
        QTest::newRow("port too large") << "http://a.example:65536/"
                                        << ""
                                        << "";
        QTest::newRow("port not a number") << "http://a.example:8o/"
                                           << ""
                                           << "";
        QTest::newRow("no host") << "http:///"
                                 << ""
                                 << "";
        QTest::newRow("upper case scheme and host") << "HTTP://A.EXAMPLE/B"
                                                    << ""
                                                    << "http://a.example/B";
        QTest::newRow("IDNA") << QStringView(u"http://\u043a\u043b\u0430\u043d.\u0440\u0444/").toString() << ""
                              << "http://xn--80atdj.xn--p1ai/";
        QTest::newRow("a percent-encoded host") << "http://%61.example/"
                                                << ""
                                                << "http://a.example/";
        QTest::newRow("a forbidden host code point") << "http://a<b.example/"
                                                     << ""
                                                     << "";
        QTest::newRow("IPv4 in hexadecimal and short") << "http://0x7f.1/"
                                                       << ""
                                                       << "http://127.0.0.1/";
        QTest::newRow("IPv4 in octal") << "http://0300.0250.1.1/"
                                       << ""
                                       << "http://192.168.1.1/";
        QTest::newRow("IPv4 as one number") << "http://3232235777/"
                                            << ""
                                            << "http://192.168.1.1/";
        QTest::newRow("IPv4 with a trailing dot") << "http://1.2.3.4./"
                                                  << ""
                                                  << "http://1.2.3.4/";
        QTest::newRow("IPv4 out of range") << "http://1.2.3.256/"
                                           << ""
                                           << "";
        QTest::newRow("IPv4 of five parts") << "http://1.2.3.4.5/"
                                            << ""
                                            << "";
        QTest::newRow("a name ending in a non-number") << "http://1.2.3.a/"
                                                       << ""
                                                       << "http://1.2.3.a/";
        QTest::newRow("a name ending in a bad number") << "http://a.09/"
                                                       << ""
                                                       << "";
        QTest::newRow("IPv6 compressed") << "http://[0:0:0:0:0:0:0:1]/"
                                         << ""
                                         << "http://[::1]/";
        QTest::newRow("IPv6 with IPv4") << "http://[::FFFF:1.2.3.4]:8080/"
                                        << ""
                                        << "http://[::ffff:102:304]:8080/";
        QTest::newRow("IPv6 first longest run") << "http://[1:0:0:2:0:0:3:4]/"
                                                << ""
                                                << "http://[1::2:0:0:3:4]/";
        QTest::newRow("IPv6 unclosed") << "http://[::1/"
                                       << ""
                                       << "";
        QTest::newRow("relative path") << "a/b" << page << "http://page.example/dir/a/b";
        QTest::newRow("relative, no scheme")
            << "my-clan.example/forum" << page << "http://page.example/dir/my-clan.example/forum";
        QTest::newRow("scheme-relative") << "//other.example" << page << "http://other.example/";
        QTest::newRow("absolute path") << "\\x" << page << "http://page.example/x";
        QTest::newRow("query only") << "?z" << page << "http://page.example/dir/page.html?z";
        QTest::newRow("fragment only") << "#z" << page << "http://page.example/dir/page.html?q#z";
        QTest::newRow("empty") << "" << page << "http://page.example/dir/page.html?q";
        QTest::newRow("same scheme without slashes") << "http:x" << page << "http://page.example/dir/x";
        QTest::newRow("other scheme without slashes") << "https:x" << page << "https://x/";
        QTest::newRow("up past the root") << "../../../x" << page << "http://page.example/x";
        QTest::newRow("relative without a base") << "a/b"
                                                 << ""
                                                 << "";
        QTest::newRow("another scheme") << "javascript:alert(1)" << page << "javascript:alert(1)";
        QTest::newRow("a file address") << "file:///etc/passwd" << page << "file:///etc/passwd";
    }

    void parsed()
    {
        QFETCH(QString, input);
        QFETCH(QString, base);
        QFETCH(QString, href);
        const std::optional<WebAddress> baseAddress = base.isEmpty() ? std::nullopt : parseWebAddress(base);
        const std::optional<WebAddress> address = parseWebAddress(input, baseAddress ? &*baseAddress : nullptr);
        QCOMPARE(address ? address->href() : QString(), href);
        // What the serializer gives reads back as itself.
        if (address && address->isHttp())
            QCOMPARE(parseWebAddress(address->href())->href(), href);
    }

    void qtReadsTheSameAddress_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("qt");
        QTest::newRow("plain") << "https://a.example/b?c=d#e" << QByteArray("https://a.example/b?c=d#e");
        QTest::newRow("valid escapes stay") << "http://a.example/a%20b?%3C" << QByteArray("http://a.example/a%20b?%3C");
        QTest::newRow("a lone percent sign alone is escaped")
            << "http://a.example/100%/a%20b%zz" << QByteArray("http://a.example/100%25/a%20b%25zz");
        QTest::newRow("IPv6") << "http://[::1]:8080/" << QByteArray("http://[::1]:8080/");
    }

    void qtReadsTheSameAddress()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, qt);
        const QUrl url = parseWebAddress(input)->toQUrl();
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), qt);
    }

    void relativeIsNoSchemeOfItsOwn_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("relative");
        QTest::newRow("a path") << "my-clan.example/forum" << true;
        QTest::newRow("a colon after a non-scheme character") << "a b:c" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("scheme-relative") << "//a.example/" << true;
        QTest::newRow("a scheme") << "mailto:x" << false;
        QTest::newRow("a scheme split by a newline") << "java\nscript:x" << false;
    }

    void relativeIsNoSchemeOfItsOwn()
    {
        QFETCH(QString, input);
        QFETCH(bool, relative);
        QCOMPARE(isRelativeWebAddress(input), relative);
    }
};

QTEST_GUILESS_MAIN(WebAddressTest)
#include "WebAddressTest.moc"
