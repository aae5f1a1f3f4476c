// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A plain HTTP/1.0 server on the loopback interface for tests, on the event loop of the thread that made
// it. Each path is served as set with Serve; an unknown path gets 404. A reply can:
//  - carry its length or not (then the end of the body is the end of the connection);
//  - be sent in pieces with a pause between them, for progress and for stopping midway;
//  - never come (the request is read and left unanswered), for time-outs;
//  - never end (the body sent again and again as fast as the client takes it), for size limits.
// Requests are counted per path.
class TestHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool announceLength = true;
        int pieceBytes = 0; // 0: the body at once
        int pauseMs = 0;    // between pieces
        bool never = false; // no answer at all
        bool endless = false; // the body repeated without end, never announced
        QByteArray contentType = "application/octet-stream";
        QByteArray headers; // more header lines, each ending in "\r\n" (a Location, a wrong length)
    };

    explicit TestHttpServer(QObject* parent = nullptr) : QObject(parent) {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                Accept(socket);
        });
    }

    bool Listening() const { return FServer.isListening(); }
    quint16 Port() const { return FServer.serverPort(); }
    QUrl Url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
    }
    void Serve(const QString& path, const Reply& reply) { FReplies.insert(path, reply); }
    void Serve(const QString& path, const QByteArray& body, int status = 200) {
        Reply reply;
        reply.body = body;
        reply.status = status;
        FReplies.insert(path, reply);
    }
    int Requests(const QString& path) const { return FRequests.value(path); }
    int AllRequests() const {
        int all = 0;
        for (int n : FRequests)
            all += n;
        return all;
    }
    // The request line and headers of the last request for path.
    QByteArray LastRequest(const QString& path) const { return FLastRequest.value(path); }

private:
    void Accept(QTcpSocket* socket) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QByteArray head = buffer->left(end);
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
            FRequests[path] += 1;
            FLastRequest[path] = head;
            Answer(socket, FReplies.value(path, NotFound()));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static Reply NotFound() {
        Reply reply;
        reply.status = 404;
        reply.body = "not found";
        reply.contentType = "text/plain";
        return reply;
    }

    void Answer(QTcpSocket* socket, const Reply& reply) {
        if (reply.never)
            return;
        QByteArray head = "HTTP/1.0 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType +
                          "\r\nConnection: close\r\n";
        if (reply.announceLength && !reply.endless)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += reply.headers;
        socket->write(head + "\r\n");
        if (reply.endless) {
            const QByteArray block = reply.body.isEmpty() ? QByteArray(64 * 1024, 'x') : reply.body;
            auto more = [socket, block] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024)
                    socket->write(block);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        if (reply.pieceBytes <= 0) {
            socket->write(reply.body);
            socket->disconnectFromHost();
            return;
        }
        SendPiece(QPointer<QTcpSocket>(socket), reply, 0);
    }

    void SendPiece(QPointer<QTcpSocket> socket, Reply reply, qsizetype from) {
        if (!socket)
            return;
        if (from >= reply.body.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply.body.mid(from, reply.pieceBytes));
        QTimer::singleShot(reply.pauseMs, this,
                           [this, socket, reply, from] { SendPiece(socket, reply, from + reply.pieceBytes); });
    }

    QTcpServer FServer;
    QHash<QString, Reply> FReplies;
    QHash<QString, int> FRequests;
    QHash<QString, QByteArray> FLastRequest;
};
