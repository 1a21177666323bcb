#pragma once
// The update server's two requests: the version document and the installer with its signature. Both run
// on the thread that owns the client (the user-interface thread), through Qt's event loop; results come
// back through callbacks. One fetch and one download at a time.
#include <functional>
#include <memory>
#include <string>

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "common/json.h"
#include "common/result.h"
#include "help/update_settings.h"

class QNetworkReply;

namespace kolvera {

// A redirect may go from http to http or https and from https to https only: never to a less safe
// scheme, never to anything but HTTP.
bool redirect_allowed(const QUrl& from, const QUrl& to);
// Whether a redirect from the first address to the second may be followed.
using RedirectCheck = std::function<bool(const QUrl&, const QUrl&)>;

class UpdateClient : public QObject {
  Q_OBJECT
 public:
  explicit UpdateClient(UpdateSettings settings, QObject* parent = nullptr);
  ~UpdateClient() override;
  const UpdateSettings& settings() const { return settings_; }

  // Fetches and parses the version document. The value is returned as it is, whatever its kind. Fails on
  // no connection, a time-out (of a read, or of the whole exchange), too many redirects, a status outside
  // 200–299, a body that is not UTF-8 JSON (a byte-order mark included) or larger than the cap, and a
  // redirect away from the configured server. False (and no callback) while a fetch runs or when checks are
  // switched off.
  bool fetch_version(std::function<void(Result<Json>)> done);
  bool fetching() const { return fetching_; }
  // Ends a running fetch at once; its callback is not called.
  void cancel_fetch();

  struct DownloadCallbacks {
    std::function<void(double percent)> progress;   // per block while the length is known
    std::function<void(Result<std::string>)> done;  // the verified installer's path, or why not
  };
  // Downloads `url` into a private temporary folder (mode 0700), then `url + ".sig"`, and verifies the
  // installer against the public key. A file that fails is deleted with its folder. Stops past the size
  // cap, on a length other than the announced one, on a redirect to a less safe scheme and when the data
  // comes slower than the settings' minimum rate. Data goes to the file as it arrives. False (and no
  // callback) while a download runs.
  bool download(const std::string& url, DownloadCallbacks callbacks);
  bool downloading() const { return download_ != nullptr; }
  // Ends a running download at once and deletes what it wrote; its callback is not called.
  void cancel_download();

 private:
  struct Download;
  // Starts a GET of `url`, following the few redirects that `allow` lets through, all within
  // `total_ms` (none when 0). `attach` connects the caller's handlers to each request of the chain as it
  // starts; a redirect that is followed is cut off from them before they see anything of it.
  void get(const QUrl& url, int timeout_ms, int total_ms, RedirectCheck allow,
           std::function<void(QNetworkReply*)> attach);
  void attach_installer(QNetworkReply* r);
  void fetch_signature();
  void attach_signature(QNetworkReply* r);
  void finish_download(Result<std::string> result);
  void watch_rate(QNetworkReply* r);

  UpdateSettings settings_;
  QNetworkAccessManager nam_;
  bool fetching_ = false;
  QPointer<QNetworkReply> fetch_reply_;
  std::unique_ptr<Download> download_;
};

}  // namespace kolvera
