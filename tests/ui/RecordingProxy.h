#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTcpServer>

// A small HTTP proxy on 127.0.0.1 that stands in for the monitoring services: it records the
// absolute address of every request and answers as told. No traffic leaves the machine. Asked
// directly, not as a proxy, it stands in for one web server, and records the path.
class RecordingProxy : public QTcpServer {
    Q_OBJECT

public:
    // Trickle: a valid head, then one byte of the body every trickleMs, for ever. Tunnel: a
    // CONNECT is let through to nowhere, and what the client sends into it kept (tunnelled()).
    // EndlessHeader: a status line and a header line that never ends, as fast as the client
    // reads; EndlessHeaders: header lines without end; EndlessInterim: interim (100) responses
    // without end.
    enum class Answer {
        Image,
        NotFound,
        NotAnImage,
        TooLarge,
        Redirect,
        Close,
        Stall,
        Trickle,
        Tunnel,
        EndlessHeader,
        EndlessHeaders,
        EndlessInterim
    };
    static constexpr int trickleMs = 300;

    explicit RecordingProxy(const QHostAddress& address = QHostAddress::LocalHost, QObject* parent = nullptr);

    void setAnswer(Answer answer) { m_answer = answer; }
    // Where Answer::Redirect sends the first request; requests after it get the image.
    void setRedirect(const QByteArray& location) { m_locations = {location}; }
    // Where Answer::Redirect sends the first requests, one location each, in order.
    void setRedirects(const QList<QByteArray>& locations) { m_locations = locations; }
    // How long every answer waits before it starts.
    void setDelay(int ms) { m_delayMs = ms; }
    // Serves these PNG bytes for every image request in place of imageBytes().
    void setImage(const QByteArray& png) { m_image = png; }
    // Serves this HTML (UTF-8) for requests of this absolute address, as a web server would a page.
    void setPage(const QString& address, const QByteArray& html)
    {
        m_pageAddress = address;
        m_page = html;
    }
    QStringList requests() const { return m_requests; }
    // The Host header of each request.
    QStringList hosts() const { return m_hosts; }
    // Everything received, requests or not.
    QByteArray received() const { return m_received; }
    // What was sent into the tunnels opened since the last clearRequests(), one after another.
    QByteArray tunnelled() const { return m_tunnelled; }
    // Connections made since the last clearRequests(), and of them still open.
    int connections() const { return m_connections; }
    int openConnections() const;
    void clearRequests();

    // The PNG served for every image request.
    static QByteArray imageBytes();
    static QByteArray pngOf(const QImage& image);
    // An icon file of one entry whose directory says 256 x 256, holding the PNG as it is.
    static QByteArray icoAround(const QByteArray& png);
    // The image as a progressive JPEG, one of its luma scans repeated until the file has this
    // many scans (SOS markers): a decoder makes a pass over the luma coefficients for each.
    static QByteArray progressiveJpegOf(const QImage& image, int scans);
    // A 1 x 1 GIF animation of this many frames, red and green by turns, each 15 bytes (no
    // delay of its own): about 280,000 in 4 MiB.
    static QByteArray gifOfFrames(int frames);
    static constexpr int imageWidth = 37;
    static constexpr int imageHeight = 11;

signals:
    void requested(const QString& address);

private:
    void serve(class QTcpSocket* socket);
    void answer(class QTcpSocket* socket, Answer answer);
    // Writes the start, then the piece again and again while the client reads, until it closes.
    static void flood(class QTcpSocket* socket, const QByteArray& start, const QByteArray& piece);

    Answer m_answer = Answer::Image;
    QByteArray m_image;
    QString m_pageAddress;
    QByteArray m_page;
    QList<QByteArray> m_locations;
    int m_delayMs = 0;
    QStringList m_requests;
    QStringList m_hosts;
    QByteArray m_received;
    QByteArray m_tunnelled;
    int m_connections = 0;
    QList<class QTcpSocket*> m_stalled;
};
