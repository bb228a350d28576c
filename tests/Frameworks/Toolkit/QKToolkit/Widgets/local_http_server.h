/*
 * Works entirely through signals, so the test must run an event loop while its client waits. Each
 * connection collects bytes until the headers are complete, records the request line, and then
 * either sends the reply or drops the connection. The public fields are read when the reply is
 * built, so a test can change them between requests.
 */
#pragma once
// A one-page HTTP server on 127.0.0.1 for tests: answers every request with a fixed status and body
// and remembers the request lines it saw.
#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer : public QTcpServer {
public:
    LocalHttpServer() {
        // Port 0 lets the system pick a free port, which base() then reports.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer_ += socket->readAll();
                    // A blank line ends the headers. A request may arrive in pieces, so until then
                    // the bytes stay in the buffer.
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    requests.append(QString::fromUtf8(buffer_.left(buffer_.indexOf("\r\n"))));
                    buffer_.clear();
                    // The request line is already recorded here, so a test can count dropped
                    // attempts too.
                    if (drop_connection) {
                        socket->abort();
                        return;
                    }
                    QByteArray response = "HTTP/1.1 " + status +
                                          "\r\nContent-Type: application/xml\r\n"
                                          "Content-Length: " +
                                          QByteArray::number(body.size()) +
                                          "\r\nConnection: close\r\n\r\n" + body;
                    socket->write(response);
                    // Closing waits until the written reply has been sent; abort() above discards
                    // the connection at once.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    QByteArray status = "200 OK";
    QByteArray body;
    bool drop_connection = false;
    QStringList requests;

private:
    QByteArray buffer_;
};
