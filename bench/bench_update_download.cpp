// The installer download from a loopback server that sends a large body without a length: the download is
// written to its file as it arrives, so the peak resident size must not grow with the installer's size.
// Reports the growth of the peak resident size over the run (MB).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "help/update_client.h"
#include "support/memory.h"

namespace kolvera {
namespace {

using bench::peak_rss_mb;

// Answers every request with `megabytes` of data and no length, produced as the socket drains, so the
// server itself holds only a few blocks.
class StreamingServer : public QObject {
 public:
  explicit StreamingServer(qint64 megabytes) : left_(megabytes << 20) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { start(s); });
        connect(s, &QTcpSocket::bytesWritten, s, [this, s] { feed(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
  }
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/Setup.exe";
  }

 private:
  void start(QTcpSocket* s) {
    if (s->property("started").toBool()) return;
    s->readAll();
    s->setProperty("started", true);
    s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    feed(s);
  }
  void feed(QTcpSocket* s) {
    const QByteArray block(1 << 20, 'x');
    while (s->bytesToWrite() < (4 << 20) && left_ > 0) {
      s->write(block);
      left_ -= block.size();
    }
    if (left_ <= 0 && s->bytesToWrite() == 0) s->disconnectFromHost();
  }

  QTcpServer server_;
  qint64 left_;
};

// The server on a thread of its own, as a real server would be: it sends however busy the program is.
class ServerThread : public QThread {
 public:
  explicit ServerThread(qint64 megabytes) : megabytes_(megabytes) {}
  std::string url() {
    ready_.acquire();
    return url_;
  }

 protected:
  void run() override {
    StreamingServer server(megabytes_);
    url_ = server.url();
    ready_.release();
    exec();
  }

 private:
  qint64 megabytes_;
  std::string url_;
  QSemaphore ready_;
};

void BM_InstallerWithoutLength(benchmark::State& state) {
  QTemporaryDir tmp;
  qputenv("TMPDIR", tmp.path().toUtf8());
  const double before = peak_rss_mb();
  for (auto _ : state) {
    ServerThread server(state.range(0));
    server.start();
    UpdateSettings s;
    s.server = "http://127.0.0.1";
    s.public_key_hex = std::string(64, '0');
    s.max_installer_bytes = std::int64_t{4} << 30;
    UpdateClient client(s);
    // A busy window: the user-interface thread stops now and then while the network thread goes on.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] { QThread::msleep(20); });
    busy.start(25);
    QEventLoop loop;
    client.download(server.url(), {{}, [&](Result<std::string>) { loop.quit(); }});
    loop.exec();
    server.quit();
    server.wait();
  }
  state.counters["peak_rss_growth_mb"] = peak_rss_mb() - before;
}
BENCHMARK(BM_InstallerWithoutLength)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
