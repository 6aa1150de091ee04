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

    const auto answer = [socket](const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n" + body);
    };
    const Answer now = m_answer == Answer::Redirect && m_requests.size() > 1 ? Answer::Image : m_answer;
    switch (now) {
    case Answer::Image:
        // Cacheable, as the services serve their banners: a stale copy must not stand in.
        answer("200 OK", "Content-Type: image/png\r\nCache-Control: max-age=3600\r\n",
               m_image.isEmpty() ? imageBytes() : m_image);
        break;
    case Answer::NotFound:
        answer("404 Not Found", {}, {});
        break;
    case Answer::NotAnImage:
        answer("200 OK", "Content-Type: text/html\r\n", "<html><body>Server not found</body></html>");
        break;
    case Answer::TooLarge:
        // A valid image head, then more than any banner: read no further than the limit.
        answer("200 OK", "Content-Type: image/png\r\n", imageBytes() + QByteArray(8 * 1024 * 1024, '\0'));
        break;
    case Answer::Redirect:
        answer("302 Found", "Location: " + m_location + "\r\n", {});
        break;
    case Answer::Close:
        socket->abort();
        break;
    case Answer::Stall:
        m_stalled << socket; // held open, never answered
        break;
    }
}
