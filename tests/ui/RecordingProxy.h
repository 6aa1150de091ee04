#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>

// A small HTTP proxy on 127.0.0.1 that stands in for the monitoring services: it records the
// absolute address of every request and answers as told. No traffic leaves the machine.
class RecordingProxy : public QTcpServer {
    Q_OBJECT

public:
    enum class Answer { Image, NotFound, NotAnImage, TooLarge, Redirect, Close, Stall };

    explicit RecordingProxy(QObject* parent = nullptr);

    void setAnswer(Answer answer) { m_answer = answer; }
    // Where Answer::Redirect sends the first request; requests after it get the image.
    void setRedirect(const QByteArray& location) { m_location = location; }
    // Serves these PNG bytes for every image request in place of imageBytes().
    void setImage(const QByteArray& png) { m_image = png; }
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // The PNG served for every image request.
    static QByteArray imageBytes();
    static constexpr int imageWidth = 37;
    static constexpr int imageHeight = 11;

signals:
    void requested(const QString& address);

private:
    void serve(class QTcpSocket* socket);

    Answer m_answer = Answer::Image;
    QByteArray m_image;
    QByteArray m_location;
    QStringList m_requests;
    QList<class QTcpSocket*> m_stalled;
};
