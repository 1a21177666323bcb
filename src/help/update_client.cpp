/*
 * Fetches the version document and downloads an installer with its separate signature, all
 * asynchronously on one network manager. Requests go through get(), where start_hop() sends one
 * request per redirect hop and an attach function connects each new reply to the running job. A
 * download has a fixed order: write the installer to a private folder, close it, compare its
 * length, fetch the signature, verify, report the path. The running jobs are fetch_reply_ and
 * download_; the finished handlers compare their reply with them, so a cancelled job answers
 * nothing.
 */
#include "help/update_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include "common/files.h"
#include "common/texts.h"
#include "help/signature.h"
#include "help/version.h"

namespace kolvera {

namespace {

// Bytes read from the reply and written to the file in one step.
constexpr qint64 kBlock = 8192;
constexpr qint64 kMaxSignatureBytes = 4096;
// What Qt may hold of a reply before the program has read it: the rest waits in the connection, so memory
// stays small however large the installer is.
constexpr qint64 kReadBuffer = 256 * 1024;
// Name of the Qt property in which fail_reply() leaves its reason on the reply for failure_of() to
// read.
constexpr const char* kReasonProperty = "kolvera_failure";
// The fifth redirect is still followed, the sixth ends the request.
constexpr int kMaxRedirects = 5;
template <class... Args>
QString qtext(std::string_view key, const Args&... args) {
  return QString::fromStdString(T(key, args...));
}
QString late() {
  return qtext("upd_net_late");
}
QString slow() {
  return QString::fromStdString(T("upd_net_slow"));
}
QString too_many_redirects() {
  return QString::fromStdString(T("upd_net_redirects"));
}

// Qt's error texts are English sentences: each kind of failure has its own in the interface's language.
std::string network_failure(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
      return T("upd_net_refused");
    case QNetworkReply::RemoteHostClosedError:
      return T("upd_net_closed");
    case QNetworkReply::HostNotFoundError:
      return T("upd_net_host");
    // The request's read time-out ends a reply as cancelled; the program's own stops give their reason.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return T("upd_net_late");
    case QNetworkReply::SslHandshakeFailedError:
      return T("upd_net_secure");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return T("upd_net_offline");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
      return T("upd_net_redirects");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return T("upd_net_proxy");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
      return T("upd_net_answer");
    default:
      // Kinds without a text of their own show Qt's numeric error code.
      return T("upd_net_other", std::to_string(static_cast<int>(e)));
  }
}

// Why the program itself stopped a reply; the kind of network failure otherwise.
QString failure_of(QNetworkReply* r) {
  const QString own = r->property(kReasonProperty).toString();
  return own.isEmpty() ? QString::fromStdString(network_failure(r->error())) : own;
}

void fail_reply(QNetworkReply* r, const QString& reason) {
  // The first reason wins. It must be stored before abort(), because abort() emits finished and
  // the handlers look the reason up there.
  if (r->property(kReasonProperty).toString().isEmpty()) r->setProperty(kReasonProperty, reason);
  r->abort();
}

// Ends the whole exchange of `r` after `ms`, however often the server sends a little.
void limit_total_time(QNetworkReply* r, int ms) {
  // With the reply as context, the timer is dropped when the reply is deleted.
  QTimer::singleShot(ms, r, [r] {
    if (r->isRunning()) fail_reply(r, late());
  });
}

// True only for a 2xx answer that ended without error; otherwise `why` holds the text to show. A
// reason set by the program goes before the HTTP status, so a 200 reply stopped for its size
// reports the size.
bool success_status(QNetworkReply* r, QString& why) {
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool own = !r->property(kReasonProperty).toString().isEmpty();
  if (!own && status != 0 && (status < 200 || status > 299)) {
    // Gives for example "HTTP 404 Not Found"; trimming removes the space left when the server
    // sends no phrase.
    why = QString("HTTP %1 %2")
              .arg(status)
              .arg(r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
              .trimmed();
    return false;
  }
  // Status 0 means that no HTTP answer arrived at all.
  if (own || r->error() != QNetworkReply::NoError || status == 0) {
    why = failure_of(r);
    return false;
  }
  return true;
}

// "Content-Length" as a whole number; -1 when missing, -2 when it is not one.
qint64 announced_length(QNetworkReply* r) {
  if (!r->hasRawHeader("Content-Length")) return -1;
  const QByteArray v = r->rawHeader("Content-Length").trimmed();
  if (v.isEmpty()) return -2;
  // Digits are checked one by one because toLongLong() would also accept a sign. "123" gives 123,
  // "12a" and "+5" give -2, and so does a number too large for 64 bits.
  for (char c : v) {
    if (c < '0' || c > '9') return -2;
  }
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  return ok ? n : -2;
}

}  // namespace

// Allows http and https targets but never a step down from https to http. Going from http up to
// https is allowed.
bool redirect_allowed(const QUrl& from, const QUrl& to) {
  const QString s = to.scheme().toLower();
  if (s != "http" && s != "https") return false;
  return !(from.scheme().toLower() == "https" && s == "http");
}

// The state of the one running download, from the first request to the signature check. Cancelling
// or finishing moves it out of download_, which is how late handlers notice that it is over.
struct UpdateClient::Download {
  std::string url;
  DownloadCallbacks cb;
  std::unique_ptr<QTemporaryDir> dir;
  QString path;
  QFile file;
  // 0 means the server announced no length: then no progress is reported and the final length
  // check is skipped.
  qint64 total = 0;
  qint64 received = 0;
  qint64 received_at_mark = 0;  // at the start of the current rate window
  // The reply of the current hop, first for the installer and later for the signature. Handlers of
  // another reply see the difference and return.
  QPointer<QNetworkReply> reply;
  QByteArray signature;
};

UpdateClient::UpdateClient(UpdateSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

UpdateClient::~UpdateClient() {
  // Requests still running end without an answer: nobody is left to show it.
  for (QNetworkReply* r : nam_.findChildren<QNetworkReply*>()) {
    // Disconnected before the abort, because abort() emits finished and the handlers would call
    // into an object being destroyed.
    r->disconnect();
    r->abort();
  }
  if (download_) {
    download_->file.close();
    // The folder's automatic removal is switched off in download(), so it has to be removed by
    // hand.
    if (download_->dir) download_->dir->remove();
  }
}

namespace {

// One GET whose redirects the program follows itself, a request per hop: Qt's own following ends some
// chains early with no error, and each hop is checked here before anything goes there.
struct Chain {
  QNetworkAccessManager* nam = nullptr;
  // Limit for a transfer that stands still, applied to each hop anew.
  int timeout_ms = 0;
  QDeadlineTimer deadline;  // of the whole chain
  // Judges each step from the present address to the next one before a request goes to the target.
  RedirectCheck allow;
  // Called once per hop with that hop's new reply, so it must be able to replace what it attached
  // before.
  std::function<void(QNetworkReply*)> attach;
  QSet<QUrl> seen;  // a target seen before is a loop
  int redirects = 0;
};

// Sends one request and either follows its redirect by calling itself with the target or leaves
// the reply to the attached handlers. The chain is shared by the replies' handlers and lives as
// long as one of them holds it.
void start_hop(const std::shared_ptr<Chain>& chain, const QUrl& url) {
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::UserAgentHeader,
                QString("Kolvera/") + QString::fromUtf8(VERSION.data(), VERSION.size()));
  req.setTransferTimeout(chain->timeout_ms);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Normalised so that "/a/../b" and "/b" count as the same target. The starting address is
  // entered too, so a redirect back to it is a loop.
  chain->seen.insert(url.adjusted(QUrl::NormalizePathSegments));
  QNetworkReply* r = chain->nam->get(req);
  // A hop gets only what is left for the chain: with 10000 ms in total and 4000 used, the next hop
  // has 6000.
  if (!chain->deadline.isForever()) limit_total_time(r, static_cast<int>(chain->deadline.remainingTime()));
  // Connected before the caller's handlers, so a followed redirect is cut off from them before they see it.
  QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, chain] {
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant to = r->attribute(QNetworkRequest::RedirectionTargetAttribute);
    // Not a redirect with a target: the reply goes on and the caller's handlers deal with it.
    if (status < 300 || status > 399 || !to.isValid()) return;
    // A target may be relative, such as "/new/setup.exe", and is completed from the address that
    // was asked.
    const QUrl target = r->url().resolved(to.toUrl());
    if (chain->seen.contains(target.adjusted(QUrl::NormalizePathSegments)) ||
        ++chain->redirects > kMaxRedirects)
      return fail_reply(r, too_many_redirects());
    if (!chain->allow(r->url(), target))
      return fail_reply(r, qtext("upd_net_redirect_refused", target.toDisplayString().toStdString()));
    if (chain->deadline.hasExpired()) return fail_reply(r, late());
    // The order matters: abort() emits finished, and with the handlers still connected the caller
    // would take the redirect for the end of its request.
    r->disconnect();
    r->abort();
    r->deleteLater();
    start_hop(chain, target);
  });
  chain->attach(r);
}

}  // namespace

// `timeout_ms` limits a standstill and `total_ms` the whole chain; a total of 0 or less means no
// overall limit. `attach` runs for the first time before this returns.
void UpdateClient::get(const QUrl& url, int timeout_ms, int total_ms, RedirectCheck allow,
                       std::function<void(QNetworkReply*)> attach) {
  auto chain = std::make_shared<Chain>();
  chain->nam = &nam_;
  chain->timeout_ms = timeout_ms;
  chain->deadline = total_ms > 0 ? QDeadlineTimer(total_ms) : QDeadlineTimer(QDeadlineTimer::Forever);
  chain->allow = std::move(allow);
  chain->attach = std::move(attach);
  start_hop(chain, url);
}

// Returns false, without ever calling `done`, when a fetch is running or updates are switched off.
// Otherwise `done` is called once with the document or an error, unless cancel_fetch() or the
// destructor ends the fetch first.
bool UpdateClient::fetch_version(std::function<void(Result<Json>)> done) {
  if (fetching_ || !settings_.enabled()) return false;
  fetching_ = true;
  const QUrl url(QString::fromStdString(settings_.version_url()));
  // The version document comes from the configured server only.
  auto allow = [url](const QUrl& from, const QUrl& to) {
    // Compared with the configured address, not with the previous hop. A missing port is filled in
    // from the scheme, so an https address with port 443 written out matches one without a port.
    return redirect_allowed(from, to) && to.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
           to.port(to.scheme() == "https" ? 443 : 80) == url.port(url.scheme() == "https" ? 443 : 80);
  };
  get(url, settings_.fetch_timeout_ms, settings_.fetch_total_ms, allow,
      [this, cap = settings_.max_document_bytes, done = std::move(done)](QNetworkReply* r) {
        // Each hop replaces the reply, so cancel_fetch() always aborts the current one.
        fetch_reply_ = r;
        auto body = std::make_shared<QByteArray>();
        connect(r, &QNetworkReply::readyRead, r, [r, body, cap] {
          body->append(r->readAll());
          // Counts the bytes that arrived, so the limit holds whatever length the server
          // announced. Exactly `cap` bytes still pass.
          if (body->size() > cap) fail_reply(r, qtext("upd_net_too_large"));
        });
        connect(r, &QNetworkReply::finished, this, [this, r, body, done] {
          r->deleteLater();
          if (fetch_reply_ != r) return;  // cancelled
          // Cleared before `done` runs: the callback may start another fetch, and a wait window it
          // closes finds nothing to cancel.
          fetching_ = false;
          fetch_reply_ = nullptr;
          QString why;
          if (!success_status(r, why)) return done(Error{why.toStdString()});
          // Picks up bytes that arrived after the last readyRead.
          body->append(r->readAll());
          const std::string text = body->toStdString();
          Result<ParsedJson> parsed = parse_json(text);
          if (!parsed) return done(Error{parsed.error()});
          done(to_json(parsed->root()));
        });
      });
  return true;
}

// Returns false, without using the callbacks, when a download is already running. After true,
// failures found right here also arrive through the done callback.
bool UpdateClient::download(const std::string& url, DownloadCallbacks callbacks) {
  if (download_) return false;
  download_ = std::make_unique<Download>();
  Download& d = *download_;
  d.url = url;
  d.cb = std::move(callbacks);
  // Delivers an early failure from the event loop, so the callback never runs inside download()
  // itself. If the download was cancelled in the meantime, the failure is dropped.
  auto fail_soon = [this, started = &d](std::string why) {
    QTimer::singleShot(0, this, [this, started, why] {
      if (download_.get() == started) finish_download(Error{why});
    });
    return true;
  };
  // Checked before a folder is made or a request is sent, as without a usable key the signature
  // check at the end could not succeed.
  if (!valid_public_key(settings_.public_key_hex))
    return fail_soon(
        "Kein gültiger Signaturschlüssel eingerichtet; ein Installer wird nie ohne Prüfung gestartet.");
  // Strict parsing refuses a malformed address, where Qt's default mode would try to repair it.
  const QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = qurl.scheme().toLower();
  if (!qurl.isValid() || (scheme != "http" && scheme != "https") || qurl.host().isEmpty())
    return fail_soon("Ungültige Download-Adresse: " + url);

  d.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/kolvera-update-XXXXXX");
  if (!d.dir->isValid())
    return fail_soon("Temporärer Ordner kann nicht angelegt werden: " + d.dir->errorString().toStdString());
  // From here on the folder stays until it is removed explicitly, as finish_download() on failure,
  // cancel_download() and the destructor do.
  d.dir->setAutoRemove(false);  // a verified installer outlives the program
  // Only the owner may enter the folder, so other accounts cannot swap the file between the check
  // and the start.
  QFile::setPermissions(d.dir->path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  d.path = d.dir->filePath(QString::fromStdString(installer_file_name(url)));
  d.file.setFileName(d.path);
  // Unbuffered: every block is on disk once it was read from the reply.
  if (!d.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return fail_soon("Der Installer kann nicht geschrieben werden: " + d.file.errorString().toStdString());

  get(qurl, settings_.download_timeout_ms, 0, redirect_allowed,
      [this](QNetworkReply* r) { attach_installer(r); });
  return true;
}

// Connects one hop's reply to the running download. The handlers check the size as announced and
// again as received, write the body to the file and, when it is complete, go on to the signature.
void UpdateClient::attach_installer(QNetworkReply* r) {
  r->setReadBufferSize(kReadBuffer);
  download_->reply = r;
  watch_rate(r);
  const qint64 cap = settings_.max_installer_bytes;
  connect(r, &QNetworkReply::metaDataChanged, r, [this, r, cap] {
    if (!download_ || download_->reply != r) return;
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) return;  // the redirect's own headers
    const qint64 n = announced_length(r);
    if (n == -2) return fail_reply(r, qtext("upd_net_bad_length"));
    // Refuses an installer announced as too large before its body is written. A missing length
    // (-1) passes and is stored as 0, and the check on each block then sets the limit.
    if (n > cap) return fail_reply(r, qtext("upd_net_installer_too_large"));
    download_->total = std::max<qint64>(n, 0);
  });
  connect(r, &QNetworkReply::readyRead, r, [this, r, cap] {
    if (!download_ || download_->reply != r) return;
    Download& dl = *download_;
    while (r->bytesAvailable() > 0) {
      const QByteArray block = r->read(kBlock);
      if (block.isEmpty()) break;
      // Tested before writing, so the file never grows beyond the cap.
      if (dl.received + block.size() > cap) return fail_reply(r, qtext("upd_net_installer_too_large"));
      std::string why;
      if (!write_all(dl.file, std::string_view(block.constData(), static_cast<std::size_t>(block.size())),
                     why))
        return fail_reply(r, "Der Installer kann nicht geschrieben werden: " + QString::fromStdString(why));
      dl.received += block.size();
      // For example, 50 of 200 bytes report 25.0.
      if (dl.total > 0 && dl.cb.progress) dl.cb.progress(std::min(100.0, dl.received * 100.0 / dl.total));
    }
  });
  connect(r, &QNetworkReply::finished, this, [this, r] {
    r->deleteLater();
    if (!download_ || download_->reply != r) return;
    Download& dl = *download_;
    dl.reply = nullptr;
    QString why;
    if (!success_status(r, why)) return finish_download(Error{why.toStdString()});
    // Closed before the signature check, which opens the file by its path and must find it
    // complete.
    dl.file.close();
    if (dl.file.error() != QFileDevice::NoError)
      return finish_download(
          Error{"Der Installer kann nicht geschrieben werden: " + dl.file.errorString().toStdString()});
    // Catches a transfer that ended without an error but with too few or too many bytes.
    if (dl.total > 0 && dl.received != dl.total) {
      return finish_download(
          Error{T("upd_net_incomplete", std::to_string(dl.received), std::to_string(dl.total))});
    }
    fetch_signature();
  });
}

// The signature lies beside the installer, with ".sig" added to its address: "setup.exe.sig" for
// "setup.exe". Unlike the installer, this small file also gets a limit on its total time.
void UpdateClient::fetch_signature() {
  get(QUrl(QString::fromStdString(download_->url + ".sig")), settings_.download_timeout_ms,
      settings_.fetch_total_ms, redirect_allowed, [this](QNetworkReply* r) { attach_signature(r); });
}

// Collects the signature in memory and ends the download: only this path reports success, and only
// after the file on disk has been verified against the configured key.
void UpdateClient::attach_signature(QNetworkReply* r) {
  download_->reply = r;
  connect(r, &QNetworkReply::readyRead, r, [this, r] {
    if (!download_ || download_->reply != r) return;
    download_->signature.append(r->readAll());
    if (download_->signature.size() > kMaxSignatureBytes) fail_reply(r, qtext("upd_net_signature_too_large"));
  });
  connect(r, &QNetworkReply::finished, this, [this, r] {
    r->deleteLater();
    if (!download_ || download_->reply != r) return;
    Download& dl = *download_;
    dl.reply = nullptr;
    QString why;
    if (!success_status(r, why))
      return finish_download(Error{T("upd_net_signature_missing", why.toStdString())});
    dl.signature.append(r->readAll());
    const Status st = verify_file_signature(dl.path.toStdString(),
                                            std::string_view(dl.signature.constData(), dl.signature.size()),
                                            settings_.public_key_hex);
    if (!st) return finish_download(Error{st.error});
    // The file becomes executable only now, after the signature has matched; without this it could
    // not be started directly on systems that need the permission.
    QFile::setPermissions(dl.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    finish_download(dl.path.toStdString());
  });
}

// Stops an installer transfer that stays below the minimum rate, which stands in for a limit on
// total time. At 1000 bytes per second and a window of 30000 ms, each window must bring 30000
// bytes. A window or minimum of 0 switches the watch off.
void UpdateClient::watch_rate(QNetworkReply* r) {
  const int window = settings_.download_rate_window_ms;
  const qint64 needed = settings_.min_download_bytes_per_s * window / 1000;
  if (window <= 0 || needed <= 0) return;
  auto* timer = new QTimer(r);  // ends with the reply
  connect(timer, &QTimer::timeout, r, [this, r, needed] {
    if (!download_ || download_->reply != r) return;
    Download& dl = *download_;
    const qint64 got = dl.received - dl.received_at_mark;
    // Moves the mark, so each window is judged on its own and a fast start does not make up for a
    // later standstill.
    dl.received_at_mark = dl.received;
    if (got < needed) fail_reply(r, slow());
  });
  timer->start(window);
}

// Ends the fetch without calling its `done`, so the caller has to reset its own state.
// fetch_reply_ is cleared before the abort, since the finished handler compares against it.
void UpdateClient::cancel_fetch() {
  if (!fetching_) return;
  fetching_ = false;
  // The reply's handlers see that it is no longer the running fetch and answer nothing.
  if (QNetworkReply* r = fetch_reply_) {
    fetch_reply_ = nullptr;
    r->abort();
  }
}

// Ends the download without calling its done callback and deletes the partial file with its
// folder. Does nothing once finish_download() has taken the download, so a reported installer
// stays.
void UpdateClient::cancel_download() {
  std::unique_ptr<Download> d = std::move(download_);
  if (!d) return;
  // The reply's handlers find no download and answer nothing.
  if (QNetworkReply* r = d->reply) r->abort();
  if (d->file.isOpen()) d->file.close();
  if (d->dir) d->dir->remove();
}

// Ends the download and reports the result; a download must be present. It is moved out first, so
// the callback may start a new one or call cancel_download() without effect on this one. On
// success the folder stays and is left to the receiver of the path.
void UpdateClient::finish_download(Result<std::string> result) {
  std::unique_ptr<Download> d = std::move(download_);
  if (!result) {
    // Nothing unverified stays behind.
    if (d->file.isOpen()) d->file.close();
    if (d->dir) d->dir->remove();
  }
  if (d->cb.done) d->cb.done(std::move(result));
}

}  // namespace kolvera
