#pragma once
// The toolkit's update check. It reads the update feed and tells the user whether a newer version
// exists; it never downloads or runs anything, and sends nothing but the feed URL's query (the
// "send system profile" setting is kept for the preferences and never acted on).
#include "qk_widgets_global.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

struct QKTOOLKITWIDGETS_EXPORT QKUpdateCheckResult {
    enum Status { UpToDate, UpdateAvailable, Failed };
    Status status = Failed;
    QString latestVersion;        // the feed's build number of the newest item
    QString latestDisplayVersion; // its short version, else the build number
    QUrl informationURL;          // the newest item's web page, when the feed names one
    QString error;                // why the check failed
};

class QKTOOLKITWIDGETS_EXPORT QKUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool sendsSystemProfile READ sendsSystemProfile WRITE setSendsSystemProfile NOTIFY
                   sendsSystemProfileChanged)
public:
    // User-defaults keys of the two settings (both off until the user turns them on).
    inline static const QString AutomaticChecksKey =
        QStringLiteral("QKAutomaticallyChecksForUpdates");
    inline static const QString SendsSystemProfileKey = QStringLiteral("QKSendsSystemProfile");

    static QKUpdater& sharedUpdater();
    explicit QKUpdater(QObject* parent = nullptr);
    ~QKUpdater() override;

    QUrl feedURL() const { return feed_url_; }
    void setFeedURL(const QUrl& url) { feed_url_ = url; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool sendsSystemProfile() const;
    void setSendsSystemProfile(bool on);

    // Whether results are shown to the user in an alert (tests turn this off).
    void setShowsAlerts(bool on) { shows_alerts_ = on; }
    bool isChecking() const { return reply_ != nullptr; }
    // The build the feed is compared with; the program's own by default.
    void setCurrentVersion(const QString& build) { current_version_ = build; }

    // Reads a feed's text: the newest item's version, or an error.
    static QKUpdateCheckResult parseFeed(const QByteArray& feed, const QString& currentVersion);
    // True when `candidate` is a later version than `current` (numeric parts compared).
    static bool isNewerVersion(const QString& candidate, const QString& current);

public Q_SLOTS:
    // "Check for Updates…": always reports the outcome.
    void checkForUpdates();
    // The automatic check: reports only a newer version.
    void checkForUpdatesInBackground();
    // Runs the automatic check when the user has turned it on.
    void startAutomaticChecks();

Q_SIGNALS:
    void checkFinished(const QKUpdateCheckResult& result);
    void automaticallyChecksForUpdatesChanged(bool on);
    void sendsSystemProfileChanged(bool on);

private:
    void start_check(bool interactive);
    void finish(QNetworkReply* reply, bool interactive);
    void show_result(const QKUpdateCheckResult& result);

    QUrl feed_url_;
    QString current_version_;
    bool shows_alerts_ = true;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};
