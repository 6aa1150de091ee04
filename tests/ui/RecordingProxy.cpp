/*
 * Accepts connections, records what arrives on them and sends back canned HTTP replies, well
 * formed or deliberately broken. Data takes one path: readyRead leads to serve, which gathers a
 * request head, logs it and hands over to answer, at once or after the delay. What must be
 * remembered per connection, the head so far and whether it is a tunnel, lives in properties of
 * the socket itself, so it goes when the socket does. The static builders make image files in
 * memory for the replies and touch none of that state.
 */
#include "RecordingProxy.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QImageWriter>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

RecordingProxy::RecordingProxy(const QHostAddress& address, QObject* parent)
    : QTcpServer(parent)
{
    listen(address);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Several clients may be waiting behind one signal, so the queue is drained.
        while (QTcpSocket* socket = nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void RecordingProxy::clearRequests()
{
    m_requests.clear();
    m_hosts.clear();
    m_received.clear();
    m_tunnelled.clear();
    m_connections = 0;
}

int RecordingProxy::openConnections() const
{
    // nextPendingConnection makes its sockets children of the server, and a closed one may linger
    // until deleteLater runs, hence the test of the state.
    const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>();
    return int(std::count_if(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));
}

QByteArray RecordingProxy::imageBytes()
{
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xd0));
    return pngOf(image);
}

QByteArray RecordingProxy::pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray RecordingProxy::icoAround(const QByteArray& png)
{
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);
    // A 6-byte header and one 16-byte entry come before the PNG, which is why its offset is 22. A
    // width or height byte of 0 stands for 256 in this format.
    out << quint8(0) << quint8(0) << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(png.size())
        << quint32(22);
    return ico + png;
}

QByteArray RecordingProxy::progressiveJpegOf(const QImage& image, int scans)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // The first scan of AC coefficients of the luma alone: header, then its data up to the next marker.
    qsizetype start = 0;
    while ((start = bytes.indexOf("\xff\xda", start + 1)) >= 0) {
        // Counted from the marker: byte 4 is the number of components, 5 the component, 7 the
        // first coefficient and the high half of 9 the earlier bit position, 0 in a first pass.
        const auto byte = [&](qsizetype at) { return quint8(bytes.at(start + at)); };
        if (byte(4) == 1 && byte(5) == 1 && byte(7) != 0 && (byte(9) >> 4) == 0)
            break;
    }
    if (start < 0)
        return bytes;
    // The length field counts itself but not the marker, so with a length of 8 the data starts at
    // start + 10. In the data 0xff is followed by 0 when stuffed, or by a restart marker (0xd0 to
    // 0xd7); another byte there ends the scan.
    qsizetype end = start + 2 + ((quint8(bytes.at(start + 2)) << 8) | quint8(bytes.at(start + 3)));
    while (end + 1 < bytes.size()
           && !(quint8(bytes.at(end)) == 0xff && bytes.at(end + 1) != 0 && (quint8(bytes.at(end + 1)) & 0xf8) != 0xd0))
        ++end;
    // With 10 scans present and 100 wanted, 90 copies go in; with enough already there, none.
    const int have = int(bytes.count("\xff\xda"));
    return bytes.insert(end, bytes.mid(start, end - start).repeated(std::max(scans - have, 0)));
}

QByteArray RecordingProxy::gifOfFrames(int frames)
{
    // Screen 1 x 1 with a global table of two colours, looping for ever.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\xff\x00", 19);
    gif += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    // One pixel each: LZW of minimum code size 2, the codes clear, the colour, end.
    const QByteArray red("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    QByteArray green = red;
    // Adding 8 to the data byte turns the colour code in bits 3 to 5 from 0 to 1.
    green[12] = '\x4c';
    gif.reserve(gif.size() + qsizetype(frames) * red.size() + 1);
    for (int i = 0; i < frames; ++i)
        gif += i % 2 ? green : red;
    return gif + ';';
}

void RecordingProxy::flood(QTcpSocket* socket, const QByteArray& start, const QByteArray& piece)
{
    socket->write(start);
    // Never more than a little waiting in the socket's buffer: the client's reading sets the pace.
    const QByteArray chunk = piece.repeated(std::max<qsizetype>(1, 16384 / piece.size()));
    const auto more = [socket, chunk] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 65536)
            socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // bytesWritten comes after a write, so the first round is started by hand; with an empty start
    // nothing else would set it going.
    more();
}

void RecordingProxy::serve(QTcpSocket* socket)
{
    // Wait for the whole request head; the requests here are GETs without a body.
    const QByteArray bytes = socket->readAll();
    m_received += bytes;
    if (socket->property("tunnel").toBool()) {
        m_tunnelled += bytes;
        return;
    }
    // A head may arrive in pieces: what came before is kept on the socket until the blank line is
    // seen.
    QByteArray head = socket->property("head").toByteArray() + bytes;
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("head", QByteArray());
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // Lower-casing keeps the length, so the position found holds in head too.
    const qsizetype host = head.toLower().indexOf("\r\nhost:");
    m_hosts << (host < 0
                    ? QString()
                    : QString::fromLatin1(head.mid(host + 7, head.indexOf("\r\n", host + 2) - host - 7).trimmed()));
    m_requests << QString::fromLatin1(requestLine.value(1));
    emit requested(m_requests.back());
    if (!m_pageAddress.isEmpty() && m_requests.back() == m_pageAddress) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                      "Content-Length: "
                      + QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
        return;
    }

    // This request is already in m_requests: with two locations, requests 1 and 2 are redirected
    // and the third gets the image.
    const Answer now = m_answer == Answer::Redirect && m_requests.size() > m_locations.size() ? Answer::Image
                                                                                              : m_answer;
    if (m_delayMs == 0)
        return answer(socket, now);
    // With the socket as context, the timer is dropped if the client leaves and the socket is
    // deleted first.
    QTimer::singleShot(m_delayMs, socket, [this, socket, now] { answer(socket, now); });
}

void RecordingProxy::answer(QTcpSocket* socket, Answer answer)
{
    const auto reply = [socket](const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n" + body);
    };
    switch (answer) {
    case Answer::Image:
        // Cacheable, as the services serve their banners: a stale copy must not stand in.
        reply("200 OK", "Content-Type: image/png\r\nCache-Control: max-age=3600\r\n",
              m_image.isEmpty() ? imageBytes() : m_image);
        break;
    case Answer::NotFound:
        reply("404 Not Found", {}, {});
        break;
    case Answer::NotAnImage:
        reply("200 OK", "Content-Type: text/html\r\n", "<html><body>Server not found</body></html>");
        break;
    case Answer::TooLarge:
        // A valid image head, then more than any banner: read no further than the limit.
        reply("200 OK", "Content-Type: image/png\r\n", imageBytes() + QByteArray(8 * 1024 * 1024, '\0'));
        break;
    case Answer::Redirect:
        reply("302 Found", "Location: " + m_locations.value(m_requests.size() - 1) + "\r\n", {});
        break;
    case Answer::Close:
        socket->abort();
        break;
    case Answer::Tunnel:
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        socket->setProperty("tunnel", true);
        break;
    case Answer::Stall:
        m_stalled << socket; // held open, never answered
        break;
    case Answer::EndlessHeader:
        flood(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nX-Banner: ", "banner ");
        break;
    case Answer::EndlessHeaders:
        flood(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n", "X-Banner: a\r\n");
        break;
    case Answer::EndlessInterim:
        flood(socket, {}, "HTTP/1.1 100 Continue\r\n\r\n");
        break;
    case Answer::Trickle: {
        // A body within what an image may be, of which the last byte never comes in time.
        const QByteArray body = imageBytes() + QByteArray(1024 * 1024, '\0');
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n");
        // sent stops one short of the body's size, so the client is left waiting; the timer
        // belongs to the socket and dies with it.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, body, sent = qsizetype(0)]() mutable {
            if (sent + 1 < body.size())
                socket->write(body.mid(sent++, 1));
        });
        timer->start(trickleMs);
        break;
    }
    }
}
