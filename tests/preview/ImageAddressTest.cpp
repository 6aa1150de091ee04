// Which image addresses the preview may fetch: the web, never the user's own machine or network.
#include "preview/ImageAddress.h"

#include <QTest>
#include <QUrl>

// Checks a single yes-or-no function against a table of addresses, one row per case. Qt Test finds
// the two slots by name: it runs the one ending in _data first to fill the table, then calls the
// other once for each row, so a failure is reported under its row's name. Many refused rows have
// an accepted neighbour just outside the same block, which pins the block's edge from both sides.
class ImageAddressTest : public QObject {
    Q_OBJECT

private slots:
    void fetchable_data()
    {
        // The names and types here must match the QFETCH lines in fetchable(), and each row
        // streams its values in this column order.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetchable");
        // The services' own addresses, and the web at large.
        QTest::newRow("GameTracker") << "http://cache.gametracker.com/server_info/1.2.3.4:27015/b_560_95_1.png" << true;
        QTest::newRow("https") << "https://images.example.org/banner.png" << true;
        QTest::newRow("public IPv4") << "http://93.184.216.34/b.png" << true;
        QTest::newRow("public IPv6") << "http://[2001:4860:4860::8888]/b.png" << true;
        // The host is a DNS name despite its leading "10.", so matching private ranges by text
        // prefix would wrongly refuse it.
        QTest::newRow("name that merely starts like a private one") << "http://10.example.org/b.png" << true;
        QTest::newRow("172.32 is public") << "http://172.32.0.1/b.png" << true;
        // Other schemes.
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("ftp") << "ftp://example.org/b.png" << false;
        QTest::newRow("resource") << "qrc:/korvane/icons/korvane-16.png" << false;
        QTest::newRow("relative") << "banner.png" << false;
        QTest::newRow("no host") << "http:///b.png" << false;
        // This machine.
        QTest::newRow("localhost") << "http://localhost/b.png" << false;
        // Host names ignore case and may end in the root dot, so this is still localhost.
        QTest::newRow("LOCALHOST with a dot") << "http://LOCALHOST./b.png" << false;
        QTest::newRow("a name under localhost") << "http://router.localhost:8080/b.png" << false;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:631/b.png" << false;
        // In the short form the last number fills the remaining three bytes, giving 127.0.0.1.
        QTest::newRow("127.1") << "http://127.1/b.png" << false;
        QTest::newRow("decimal") << "http://2130706433/b.png" << false;
        QTest::newRow("hexadecimal") << "http://0x7f000001/b.png" << false;
        QTest::newRow("127.255.255.254") << "http://127.255.255.254/b.png" << false;
        QTest::newRow("unspecified IPv4") << "http://0.0.0.0/b.png" << false;
        QTest::newRow("IPv6 loopback") << "http://[::1]/b.png" << false;
        QTest::newRow("unspecified IPv6") << "http://[::]/b.png" << false;
        QTest::newRow("IPv4-mapped loopback") << "http://[::ffff:127.0.0.1]/b.png" << false;
        QTest::newRow("IPv4-compatible loopback") << "http://[::127.0.0.1]/b.png" << false;
        // The last 32 bits carry the IPv4 address: c0a8:0101 is 192.168.1.1.
        QTest::newRow("NAT64 of a private address") << "http://[64:ff9b::c0a8:101]/b.png" << false;
        // The user's network.
        QTest::newRow("10/8") << "http://10.1.2.3/b.png" << false;
        QTest::newRow("172.16/12") << "http://172.31.255.1/b.png" << false;
        QTest::newRow("192.168/16") << "https://192.168.1.1/b.png" << false;
        QTest::newRow("shared address space") << "http://100.64.0.1/b.png" << false;
        QTest::newRow("link-local (cloud metadata)") << "http://169.254.169.254/latest/meta-data" << false;
        QTest::newRow("IPv4-mapped private") << "http://[::ffff:192.168.0.1]/b.png" << false;
        QTest::newRow("IPv6 link-local") << "http://[fe80::1]/b.png" << false;
        QTest::newRow("IPv6 unique local") << "http://[fd12:3456::1]/b.png" << false;
        QTest::newRow("IPv6 site-local") << "http://[fec0::1]/b.png" << false;
        // Multicast and broadcast.
        QTest::newRow("IPv4 multicast") << "http://224.0.0.251/b.png" << false;
        QTest::newRow("IPv6 multicast") << "http://[ff02::1]/b.png" << false;
        QTest::newRow("broadcast") << "http://255.255.255.255/b.png" << false;
        // Documentation, benchmarking and relay blocks, that no host on the web has.
        QTest::newRow("TEST-NET-1") << "http://192.0.2.1/b.png" << false;
        QTest::newRow("TEST-NET-2") << "http://198.51.100.7/b.png" << false;
        QTest::newRow("TEST-NET-3") << "http://203.0.113.200/b.png" << false;
        QTest::newRow("IPv6 documentation") << "http://[2001:db8::10]/b.png" << false;
        // A /20 fixes the first group and the top digit of the second, so 3fff:fff is the last
        // second group inside it.
        QTest::newRow("IPv6 documentation, 3fff::/20") << "http://[3fff:fff::1]/b.png" << false;
        // The block is 198.18/15, so it takes in 198.19 as well as 198.18.
        QTest::newRow("benchmarking") << "http://198.19.0.1/b.png" << false;
        QTest::newRow("IPv6 benchmarking") << "http://[2001:2::1]/b.png" << false;
        QTest::newRow("IETF protocol assignments") << "http://192.0.0.170/b.png" << false;
        QTest::newRow("6to4 relay anycast") << "http://192.88.99.1/b.png" << false;
        QTest::newRow("reserved 240/4") << "http://240.0.0.1/b.png" << false;
        QTest::newRow("discard-only") << "http://[100::1]/b.png" << false;
        // Tunnels and translators that carry another address, judged by the one they carry.
        QTest::newRow("6to4 of 127.0.0.1") << "http://[2002:7f00:1::1]/b.png" << false;
        QTest::newRow("6to4 of 192.168.1.1") << "http://[2002:c0a8:101::1]/b.png" << false;
        QTest::newRow("6to4 of a public address") << "http://[2002:5db8:d822::1]/b.png" << true;
        QTest::newRow("Teredo") << "http://[2001::7f00:1]/b.png" << false;
        QTest::newRow("IETF's IPv6 block, last of it") << "http://[2001:1ff:ffff::1]/b.png" << false;
        // 2001::/23 ends at second group 1ff, so 200 is just past it.
        QTest::newRow("first IPv6 after the IETF's block") << "http://[2001:200::1]/b.png" << true;
        QTest::newRow("local-use NAT64") << "http://[64:ff9b:1::7f00:1]/b.png" << false;
        QTest::newRow("NAT64 of a public address") << "http://[64:ff9b::5db8:d822]/b.png" << true;
        QTest::newRow("IPv4-mapped public address") << "http://[::ffff:93.184.216.34]/b.png" << true;
        QTest::newRow("IPv4-mapped documentation") << "http://[::ffff:192.0.2.1]/b.png" << false;
        // IPv6 outside global unicast.
        QTest::newRow("SRv6 SIDs") << "http://[5f00::1]/b.png" << false;
        // Global unicast is 2000::/3, first groups 2000 to 3fff, so 4000 is the first beyond it.
        QTest::newRow("4000::/3") << "http://[4000::1]/b.png" << false;
        QTest::newRow("last of global unicast") << "http://[3ffe:ffff::1]/b.png" << true;
    }

    void fetchable()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetchable);
        // The text goes through QUrl first, so a row tests Qt's parsing of the host together with
        // the check.
        QCOMPARE(korvane::isFetchableImageAddress(QUrl(address)), fetchable);
    }
};

QTEST_GUILESS_MAIN(ImageAddressTest)

#include "ImageAddressTest.moc"
