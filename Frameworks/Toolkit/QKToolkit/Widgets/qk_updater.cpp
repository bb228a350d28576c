/*
 * Fetches an update feed over HTTP or HTTPS, picks the newest version in it and compares that with
 * the running build. A check goes from start_check to finish, which hands the downloaded bytes to
 * parseFeed, optionally shows an alert and then emits checkFinished. The pointer to the running
 * reply doubles as the busy flag. The two settings live in the user defaults, not in this object,
 * and their change signals are driven from there.
 */
#include "qk_updater.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "platform/user_defaults.h"
#include "qk_app_info.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {

QString tr_updater(const char* text) {
    return QCoreApplication::translate("QKUpdater", text);
}

constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kLargestFeed = 4 * 1024 * 1024;

} // namespace

QKUpdater& QKUpdater::sharedUpdater() {
    // Made on the first call as a child of the application object, which must therefore exist by
    // then and which deletes it. The reference must not be used after the application object is
    // gone.
    static QKUpdater* updater = new QKUpdater(qApp);
    return *updater;
}

QKUpdater::QKUpdater(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {
    // A redirect may not lead from https down to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // The setters only write to the defaults and emit nothing themselves. The signals come from
    // this connection, so a change made elsewhere, such as by a bound checkbox, is announced in
    // the same way.
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::value_changed, this,
            [this](const QString& key) {
                if (key == AutomaticChecksKey)
                    Q_EMIT automaticallyChecksForUpdatesChanged(automaticallyChecksForUpdates());
                else if (key == SendsSystemProfileKey)
                    Q_EMIT sendsSystemProfileChanged(sendsSystemProfile());
            });
}

QKUpdater::~QKUpdater() = default;

bool QKUpdater::automaticallyChecksForUpdates() const {
    return platform::UserDefaults::standard().bool_for_key(AutomaticChecksKey);
}

void QKUpdater::setAutomaticallyChecksForUpdates(bool on) {
    platform::UserDefaults::standard().set_bool(AutomaticChecksKey, on);
}

bool QKUpdater::sendsSystemProfile() const {
    return platform::UserDefaults::standard().bool_for_key(SendsSystemProfileKey);
}

void QKUpdater::setSendsSystemProfile(bool on) {
    platform::UserDefaults::standard().set_bool(SendsSystemProfileKey, on);
}

void QKUpdater::checkForUpdates() {
    start_check(true);
}

void QKUpdater::checkForUpdatesInBackground() {
    start_check(false);
}

void QKUpdater::startAutomaticChecks() {
    if (automaticallyChecksForUpdates())
        checkForUpdatesInBackground();
}

// Runs the part shared by manual and background checks. The interactive flag travels with the
// request into finish, where it decides whether a failure or an up-to-date result is shown.
void QKUpdater::start_check(bool interactive) {
    if (reply_)
        return; // one check at a time
    const QString scheme = feed_url_.scheme();
    if (!feed_url_.isValid() ||
        (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))) {
        // The status of a new result is Failed, so setting the error text is enough. On this path
        // checkFinished is emitted before the call returns, so listeners have to be connected
        // beforehand.
        QKUpdateCheckResult result;
        result.error = tr_updater("No update feed is set.");
        if (interactive)
            show_result(result);
        Q_EMIT checkFinished(result);
        return;
    }
    QNetworkRequest request(feed_url_);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(QKAppInfo::sharedInfo().name(),
                                                  QKAppInfo::sharedInfo().version()));
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    // Limits the feed to 4 * 1024 * 1024 = 4194304 bytes. Aborting makes the reply finish with an
    // error, so an oversized feed reaches finish as a failed check and is never parsed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kLargestFeed)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, interactive] { finish(reply, interactive); });
}

void QKUpdater::finish(QNetworkReply* reply, bool interactive) {
    // Deletion is deferred because this runs inside the reply's own signal and its data is still
    // read below.
    reply->deleteLater();
    // Cleared before the result is announced, so a handler of checkFinished can start another
    // check at once.
    reply_ = nullptr;
    QKUpdateCheckResult result;
    const int http_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The HTTP status is looked at first, so a 404 is reported by its number and not by Qt's own
    // text. A status of 0 means no HTTP answer came, as when the host is not found, and the
    // network error is used.
    if (http_status != 0 && (http_status < 200 || http_status >= 300)) {
        result.error = tr_updater("The update server answered with status %1.").arg(http_status);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else {
        const QString current =
            current_version_.isNull() ? QKAppInfo::sharedInfo().build() : current_version_;
        result = parseFeed(reply->readAll(), current);
    }
    if (interactive || result.status == QKUpdateCheckResult::UpdateAvailable)
        show_result(result);
    Q_EMIT checkFinished(result);
}

// Compares number by number, so "1.10" is newer than "1.9" because 10 > 9, although it sorts
// before it as text. Text after the leading numbers is ignored: "2.0b1" and "2.0" count as equal,
// and neither is newer. If either side does not start with a number, plain text order decides, and
// an empty candidate is never newer.
bool QKUpdater::isNewerVersion(const QString& candidate, const QString& current) {
    qsizetype a_end = 0, b_end = 0;
    const QVersionNumber a = QVersionNumber::fromString(candidate, &a_end);
    const QVersionNumber b = QVersionNumber::fromString(current, &b_end);
    if (!a.isNull() && !b.isNull())
        return QVersionNumber::compare(a, b) > 0;
    return !candidate.isEmpty() && candidate != current && candidate > current;
}

// Walks the feed once, collecting the values of the current item and keeping the best item so far.
// The result stays Failed until the last step, so each early return needs only an error text.
QKUpdateCheckResult QKUpdater::parseFeed(const QByteArray& feed, const QString& currentVersion) {
    QKUpdateCheckResult result;
    QXmlStreamReader xml(feed);
    QString best_version, best_display;
    QUrl best_link;
    bool in_item = false;
    QString version, display;
    QUrl link;
    // Items may come in any order. An item without a version is passed over, and on a tie the
    // earlier item stays because the test is strict.
    auto close_item = [&] {
        if (!version.isEmpty() &&
            (best_version.isEmpty() || isNewerVersion(version, best_version))) {
            best_version = version;
            best_display = display;
            best_link = link;
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("item")) {
                // Clearing the values here keeps an item that lacks a link or display version from
                // inheriting those of the item before it. The flag also keeps out the channel's
                // own link, which stands outside the items.
                in_item = true;
                version.clear();
                display.clear();
                link.clear();
            } else if (in_item && name == QLatin1String("enclosure")) {
                // Versions may be given as enclosure attributes or as elements of their own;
                // whichever comes last in the item wins. Names are compared without their
                // namespace prefix.
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.name() == QLatin1String("version"))
                        version = attribute.value().toString().trimmed();
                    else if (attribute.name() == QLatin1String("shortVersionString"))
                        display = attribute.value().toString().trimmed();
                }
            } else if (in_item && name == QLatin1String("version")) {
                version = xml.readElementText().trimmed();
            } else if (in_item && name == QLatin1String("shortVersionString")) {
                display = xml.readElementText().trimmed();
            } else if (in_item && name == QLatin1String("link")) {
                link = QUrl(xml.readElementText().trimmed());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            close_item();
            in_item = false;
        }
    }
    // A syntax error discards everything, including complete items read before it, so a truncated
    // feed is not taken for an up-to-date answer.
    if (xml.hasError()) {
        result.error =
            tr_updater("The update information could not be read: %1").arg(xml.errorString());
        return result;
    }
    if (best_version.isEmpty()) {
        result.error = tr_updater("The update information names no version.");
        return result;
    }
    result.latestVersion = best_version;
    result.latestDisplayVersion = best_display.isEmpty() ? best_version : best_display;
    // A link with another scheme is dropped and leaves the URL empty; the version result still
    // stands.
    const QString scheme = best_link.scheme();
    if (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"))
        result.informationURL = best_link;
    result.status = isNewerVersion(best_version, currentVersion)
                        ? QKUpdateCheckResult::UpdateAvailable
                        : QKUpdateCheckResult::UpToDate;
    return result;
}

// The alert opens without blocking and deletes itself when closed, so checkFinished is emitted
// while it is still on screen.
void QKUpdater::show_result(const QKUpdateCheckResult& result) {
    if (!shows_alerts_)
        return;
    const QKAppInfo& info = QKAppInfo::sharedInfo();
    auto* alert = new QMessageBox(NSAlert::mainWindow());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    switch (result.status) {
    case QKUpdateCheckResult::UpToDate:
        alert->setText(tr_updater("You\u2019re up to date!"));
        alert->setInformativeText(tr_updater("%1 %2 is currently the newest version available.")
                                      .arg(info.name(), info.version()));
        break;
    case QKUpdateCheckResult::UpdateAvailable:
        alert->setText(tr_updater("A new version of %1 is available!").arg(info.name()));
        alert->setInformativeText(
            tr_updater("%1 %2 is now available\u2014you have %3. Install it with your "
                       "system\u2019s software manager or from the maker\u2019s web site.")
                .arg(info.name(), result.latestDisplayVersion, info.version()));
        break;
    case QKUpdateCheckResult::Failed:
        alert->setIcon(QMessageBox::Warning);
        alert->setText(tr_updater("Update Error!"));
        alert->setInformativeText(
            tr_updater(
                "An error occurred in retrieving update information. Please try again later.\n\n%1")
                .arg(result.error));
        break;
    }
    alert->setStandardButtons(QMessageBox::Ok);
    alert->open();
}
