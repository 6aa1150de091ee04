#include "RecordingProxy.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

RecordingProxy::RecordingProxy(QObject* parent)
    : QTcpServer(parent)
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QByteArray RecordingProxy::chromiumFlag() const
{
    return "--proxy-server=http://127.0.0.1:" + QByteArray::number(serverPort());
}

QByteArray RecordingProxy::imageBytes()
{
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xd0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void RecordingProxy::serve(QTcpSocket* socket)
{
    // Wait for the whole request head; the requests here are GETs without a body.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("head", QByteArray());
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    m_requests << QString::fromLatin1(requestLine.value(1));
    emit requested(m_requests.back());

    switch (m_answer) {
    case Answer::Image: {
        const QByteArray body = m_image.isEmpty() ? imageBytes() : m_image;
        // Cacheable, as the services serve their banners: a stale copy must not stand in.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        break;
    }
    case Answer::NotFound:
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        break;
    case Answer::Close:
        socket->abort();
        break;
    case Answer::Stall:
        m_stalled << socket; // held open, never answered
        break;
    }
}
