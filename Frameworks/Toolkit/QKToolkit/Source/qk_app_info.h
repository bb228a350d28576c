#pragma once
// The running program's identity and the address of its update feed.
#include "qk_global.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The maker's web address (no trailing "/"); the update feed lies below it.
QKTOOLKIT_EXPORT extern const QString QKBaseURL;
// The feed's path below the base address.
QKTOOLKIT_EXPORT extern const QString QKUpdateURLPath;
// The value of "format" in the maker's own feed format.
inline constexpr int QKUpdateXMLFormat = 1;
// The word that names the toolkit's updater to the update server ("mode" in mode 0).
QKTOOLKIT_EXPORT extern const QString QKUpdaterModeWord;

class QKTOOLKIT_EXPORT QKAppInfo {
public:
    // 0: the feed the toolkit's updater reads; 1: the maker's own feed format.
    enum UpdateMode { QKUpdateModeUpdater = 0, QKUpdateModeOwn = 1 };

    static QKAppInfo& sharedInfo();
    QKAppInfo();

    QString name() const;
    QString displayName() const;
    QString bundleID() const;
    QString build() const;
    QString version() const;
    QString copyright() const;

    QString baseURL() const;
    void setBaseURL(const QString& url);

    // "app", "version" (the build) and "short_version" (the version).
    QVariantMap commonURLAppQueryParameters() const;
    // The feed URL with the program's identity and language; none for an unknown mode.
    std::optional<QUrl> updateURLForMode(int mode) const;

    // The first of the user's preferred languages, such as "en" or "de-CH".
    static QString preferredLanguage();

private:
    QVariantMap bundle_info_;
    mutable std::mutex mutex_;
    QString base_url_;
};
