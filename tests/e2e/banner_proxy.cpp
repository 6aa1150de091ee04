// Plays the monitoring services for the real program: a proxy on 127.0.0.1 that answers every
// image request with a drawn banner. Prints "PORT n", then "GET address" for each request.
//   banner_proxy stall         holds every request open, unanswered
//   banner_proxy jpeg SCANS    answers with a 4096 x 4096 progressive JPEG of that many scans
//   banner_proxy dns-sink      no proxy: takes DNS queries on 127.0.0.1:53 and never answers
//                              (in a network namespace of its own); prints "READY"
#include "RecordingProxy.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkDatagram>
#include <QPainter>
#include <QUdpSocket>

#include <cstdio>

namespace {

QByteArray bannerImage()
{
    QImage image(350, 19, QImage::Format_RGB32);
    image.fill(QColor(0x1d, 0x23, 0x2b));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x3c, 0xc4, 0x5a));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(9.5, 9.5), 4, 4);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xf2, 0xb1, 0x34));
    painter.drawText(QRect(19, 0, 330, 19), Qt::AlignVCenter, QStringLiteral("Korvane Test Server"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(150, 0, 196, 19), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("de_dust2   12/32   10.0.0.5:27015"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("dns-sink")) {
        QUdpSocket sink;
        if (!sink.bind(QHostAddress::LocalHost, 53)) {
            std::fprintf(stderr, "banner_proxy: cannot take 127.0.0.1:53: %s\n", qPrintable(sink.errorString()));
            return 1;
        }
        QObject::connect(&sink, &QUdpSocket::readyRead, [&sink] {
            while (sink.hasPendingDatagrams())
                sink.receiveDatagram();
        });
        std::printf("READY\n");
        std::fflush(stdout);
        return app.exec();
    }
    RecordingProxy proxy;
    if (!proxy.isListening()) {
        std::fprintf(stderr, "banner_proxy: cannot listen on 127.0.0.1\n");
        return 1;
    }
    proxy.setImage(bannerImage());
    if (args.value(0) == QLatin1String("stall")) {
        proxy.setAnswer(RecordingProxy::Answer::Stall);
    } else if (args.value(0) == QLatin1String("jpeg")) {
        QImage picture(4096, 4096, QImage::Format_RGB32);
        picture.fill(QColor(0x1d, 0x23, 0x2b));
        proxy.setImage(RecordingProxy::progressiveJpegOf(picture, args.value(1).toInt()));
    }
    QObject::connect(&proxy, &RecordingProxy::requested, [](const QString& address) {
        std::printf("GET %s\n", qPrintable(address));
        std::fflush(stdout);
    });
    std::printf("PORT %u\n", unsigned(proxy.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
