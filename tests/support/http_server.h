#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests of the update requests. Each path
// answers with a fixed response; every connection is closed after one answer. A response may drip: its
// body then goes out one byte at a time, as from a server that holds a request open.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kolvera::testing {

struct HttpResponse {
  int status = 200;
  QByteArray body;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  bool send_length = true;  // a "Content-Length" of the body's size
  int drip_ms = 0;          // above 0: one byte of the body every drip_ms
};

class HttpServer : public QObject {
 public:
  HttpServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { on_data(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    listening_ = server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
  }
  bool listening() const { return listening_; }
  QString base() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
  std::string url(const std::string& path) const { return base().toStdString() + path; }

  void on(const std::string& path, HttpResponse r) { routes_[path] = std::move(r); }
  void on(const std::string& path, int status, QByteArray body) {
    routes_[path] = HttpResponse{status, body, {}};
  }

  // Request paths and their "User-Agent" headers, in arrival order.
  std::vector<std::string> paths;
  std::vector<std::string> agents;
  // Dripping answers whose client hung up before the whole body was sent.
  int dropped = 0;

 private:
  void on_data(QTcpSocket* s) {
    QByteArray& buf = pending_[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const std::string path = first.value(1).toStdString();
    std::string agent;
    for (const QByteArray& l : lines) {
      if (l.toLower().startsWith("user-agent:")) agent = l.mid(11).trimmed().toStdString();
    }
    pending_.erase(s);
    paths.push_back(path);
    agents.push_back(agent);
    auto it = routes_.find(path);
    const HttpResponse r = it != routes_.end() ? it->second : HttpResponse{404, "not found", {}};
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 400 ? " OK" : " Error") + "\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    if (r.send_length) out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (r.drip_ms <= 0) {
      s->write(out + r.body);
      s->disconnectFromHost();
      return;
    }
    s->write(out);
    auto* timer = new QTimer(s);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, s, [s, body = r.body, sent] {
      if (*sent < body.size()) s->write(body.mid((*sent)++, 1));
      if (*sent == body.size()) s->disconnectFromHost();
    });
    connect(s, &QTcpSocket::disconnected, this, [this, sent, size = r.body.size()] {
      if (*sent < size) ++dropped;
    });
    timer->start(r.drip_ms);
  }

  QTcpServer server_;
  bool listening_ = false;
  std::map<std::string, HttpResponse> routes_;
  std::map<QTcpSocket*, QByteArray> pending_;
};

}  // namespace kolvera::testing
