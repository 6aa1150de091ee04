// The preview pane after Generate, with the monitoring services played by a local proxy.
#include "FormTest.h"
#include "RecordingProxy.h"

#include "app/Application.h"
#include "ui/ErrorBox.h"
#include "ui/PreviewPane.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

using namespace korvane;

class PreviewTest : public FormTest {
    Q_OBJECT

public:
    explicit PreviewTest(RecordingProxy& proxy)
        : m_proxy(proxy)
    {
    }

private:
    RecordingProxy& m_proxy;
    QList<QUrl> m_opened;

    PreviewPane* pane() const { return control<PreviewPane>(QStringLiteral("CppWebBrowser1")); }

    void generate(const QString& site, const QString& ip, const QString& port, int kind = 1)
    {
        control<QLineEdit>(QStringLiteral("Edit1"))->setText(site);
        control<QLineEdit>(QStringLiteral("Edit2"))->setText(ip);
        control<QLineEdit>(QStringLiteral("Edit3"))->setText(port);
        control<QRadioButton>(QStringLiteral("RadioButton%1").arg(kind))->setChecked(true);
        QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
    }

    // Runs a script in the pane and returns its result once it is there.
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        pane()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<no answer>");
        return result;
    }

    // The natural width of the banner image as the pane decoded it; 0 until it has loaded.
    int shownImageWidth()
    {
        return evaluate(QStringLiteral("document.images.length && document.images[0].complete"
                                       " ? document.images[0].naturalWidth : 0"))
            .toInt();
    }

    QString shownImageAddress()
    {
        return evaluate(QStringLiteral("document.images.length ? document.images[0].src : ''")).toString();
    }

private slots:
    void init()
    {
        m_proxy.setAnswer(RecordingProxy::Answer::Image);
        m_proxy.clearRequests();
        m_opened.clear();
        openForm([this](TForm1&) { pane()->setExternalOpener([this](const QUrl& url) { m_opened << url; }); });
    }

    void cleanup()
    {
        const QStringList boxes = m_boxes;
        closeForm();
        QVERIFY(boxes.isEmpty());
    }

    void emptyUntilTheFirstGenerate()
    {
        QTest::qWait(300);
        QVERIFY(pane()->url().isEmpty());
        QVERIFY(m_proxy.requests().isEmpty());
    }

    void eachServiceBannerIsRequestedAndShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::newRow("GameTracker") << 1 << "http://cache.gametracker.com/server_info/10.0.0.5:27015/b_560_95_1.png";
        QTest::newRow("MadFrager") << 5 << "http://madfrager.ru/monitoring3/10.0.0.5/27015.jpg";
        QTest::newRow("CS-Master") << 9 << "http://cs-master.ru/userbar/10.0.0.5:27015:cs16.gif";
    }

    void eachServiceBannerIsRequestedAndShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        generate(QStringLiteral("index.html"), QStringLiteral("10.0.0.5"), QStringLiteral("27015"), kind);
        QTRY_VERIFY_WITH_TIMEOUT(!m_proxy.requests().isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
        const QStringList requests = m_proxy.requests();
        QCOMPARE(QSet<QString>(requests.begin(), requests.end()), QSet<QString>{address});
        QCOMPARE(pane()->url(), QUrl::fromLocalFile(resultPath()));
    }

    void theSecondGenerateShowsTheSecondFile()
    {
        generate(QStringLiteral("a.ru"), QStringLiteral("10.0.0.1"), QStringLiteral("27015"));
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
        generate(QStringLiteral("b.ru"), QStringLiteral("10.0.0.2"), QStringLiteral("27016"), 8);
        const QString second = QStringLiteral("http://cs-master.ru/blog/10.0.0.2:27016:black:cs16.gif");
        QTRY_COMPARE_WITH_TIMEOUT(shownImageAddress(), second, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
        QVERIFY(m_proxy.requests().contains(second));
    }

    void theSameInputsRequestTheImageAgain()
    {
        generate(QStringLiteral("a.ru"), QStringLiteral("10.0.0.1"), QStringLiteral("27015"));
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
        const qsizetype first = m_proxy.requests().size();
        generate(QStringLiteral("a.ru"), QStringLiteral("10.0.0.1"), QStringLiteral("27015"));
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy.requests().size() > first, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
    }

    void anImageHostThatFailsOnlyShowsInThePane_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("not found") << int(RecordingProxy::Answer::NotFound);
        QTest::newRow("connection closed") << int(RecordingProxy::Answer::Close);
        QTest::newRow("no answer at all") << int(RecordingProxy::Answer::Stall);
    }

    void anImageHostThatFailsOnlyShowsInThePane()
    {
        QFETCH(int, answer);
        m_proxy.setAnswer(RecordingProxy::Answer(answer));
        generate(QStringLiteral("a.ru"), QStringLiteral("10.0.0.1"), QStringLiteral("1"));
        // The command is over when the click returns: the file is there, nothing waited for.
        QVERIFY(QFile::exists(resultPath()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_proxy.requests().isEmpty(), 15000);
        QCOMPARE(shownImageWidth(), 0);

        // The window goes on working.
        m_proxy.setAnswer(RecordingProxy::Answer::Image);
        generate(QStringLiteral("a.ru"), QStringLiteral("10.0.0.1"), QStringLiteral("2"));
        QVERIFY(control<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().contains(QStringLiteral("10.0.0.1:2/")));
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
    }

    void aClickOnTheBannerGoesToTheDesktopBrowser_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("web site") << "http://example.org/" << QList<QUrl>{QUrl(QStringLiteral("http://example.org/"))};
        QTest::newRow("secure web site") << "https://example.org/a?b=1" << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1"))};
        QTest::newRow("a relative address is a local file") << "index.html" << QList<QUrl>{};
        QTest::newRow("another scheme") << "ftp://example.org/" << QList<QUrl>{};
    }

    void aClickOnTheBannerGoesToTheDesktopBrowser()
    {
        QFETCH(QString, site);
        QFETCH(QList<QUrl>, opened);
        generate(site, QStringLiteral("10.0.0.1"), QStringLiteral("27015"));
        QTRY_COMPARE_WITH_TIMEOUT(shownImageWidth(), RecordingProxy::imageWidth, 15000);
        // The widget that takes the pane's input: the end of its chain of focus proxies.
        QWidget* surface = pane();
        while (surface->focusProxy())
            surface = surface->focusProxy();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
        if (opened.isEmpty())
            QTest::qWait(1000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_opened, opened, 10000);
        QCOMPARE(m_opened, opened);
        QCOMPARE(pane()->url(), QUrl::fromLocalFile(resultPath()));
    }
};

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    RecordingProxy proxy;
    // Read by the engine when it starts, which is when the first pane is made.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", proxy.chromiumFlag());
    PreviewTest test(proxy);
    return QTest::qExec(&test, argc, argv);
}

#include "PreviewTest.moc"
