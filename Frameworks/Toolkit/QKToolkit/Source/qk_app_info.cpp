/*
 * Tells who the running program is and where its updates are found. Identity comes from a
 * dictionary fetched at construction and not changed afterwards, so those getters take no lock;
 * the base URL can be replaced at run time and is guarded by a mutex. updateURLForMode gathers
 * identity, language and mode as query parameters and leaves escaping and validation to
 * NSURL::URLWithString.
 */
#include "qk_app_info.h"

#include "Foundation/ns_url_additions.h"
#include "qk_log.h"
#include "qk_main_bundle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QtDebug>

const QString QKBaseURL = QStringLiteral("https://www.vantler.app");
const QString QKUpdateURLPath = QStringLiteral("updates.php");
const QString QKUpdaterModeWord = QStringLiteral("qkupdater");

QKAppInfo& QKAppInfo::sharedInfo() {
    // Never deleted, so the object stays usable while other static objects are being destroyed at
    // exit.
    static QKAppInfo* info = new QKAppInfo();
    return *info;
}

QKAppInfo::QKAppInfo() : bundle_info_(QKMainBundle::infoDictionary()), base_url_(QKBaseURL) {}

QString QKAppInfo::name() const {
    // A missing key gives an invalid QVariant and so an empty string; the other dictionary getters
    // behave alike.
    return bundle_info_.value(QStringLiteral("CFBundleName")).toString();
}

QString QKAppInfo::displayName() const {
    const QString executable = QCoreApplication::applicationFilePath();
    // Taken from the executable's file name, not the dictionary, and cut at the last dot:
    // "My.App.bin" gives "My.App".
    return QFileInfo(executable).completeBaseName();
}

QString QKAppInfo::bundleID() const {
    return bundle_info_.value(QStringLiteral("CFBundleIdentifier")).toString();
}

QString QKAppInfo::build() const {
    return bundle_info_.value(QStringLiteral("CFBundleVersion")).toString();
}

QString QKAppInfo::version() const {
    return bundle_info_.value(QStringLiteral("CFBundleShortVersionString")).toString();
}

QString QKAppInfo::copyright() const {
    return bundle_info_.value(QStringLiteral("NSHumanReadableCopyright")).toString();
}

QString QKAppInfo::baseURL() const {
    // The copy is made under the lock, so a concurrent setBaseURL cannot disturb it.
    std::lock_guard lock(mutex_);
    return base_url_;
}

void QKAppInfo::setBaseURL(const QString& url) {
    std::lock_guard lock(mutex_);
    base_url_ = url;
}

QVariantMap QKAppInfo::commonURLAppQueryParameters() const {
    return {{QStringLiteral("app"), name()},
            {QStringLiteral("version"), build()},
            {QStringLiteral("short_version"), version()}};
}

QString QKAppInfo::preferredLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    const QString first = languages.value(0);
    // The "C" locale of a bare environment stands for English.
    if (first.isEmpty() || first == QStringLiteral("C"))
        return QStringLiteral("en");
    return first;
}

std::optional<QUrl> QKAppInfo::updateURLForMode(int mode) const {
    QVariantMap parameters = commonURLAppQueryParameters();
    parameters.insert(QStringLiteral("locale"), preferredLanguage());
    // Only this mode sends "format"; the number becomes text when the URL is built.
    if (mode == QKUpdateModeOwn) {
        parameters.insert(QStringLiteral("mode"), QStringLiteral("own"));
        parameters.insert(QStringLiteral("format"), QKUpdateXMLFormat);
    } else if (mode == QKUpdateModeUpdater) {
        parameters.insert(QStringLiteral("mode"), QKUpdaterModeWord);
    } else {
        qCWarning(lcToolkit).noquote()
            << QStringLiteral("%1 WARNING: unexpected mode %2, no update URL given")
                   .arg(QK_LOG_LOCATION)
                   .arg(mode);
        return std::nullopt;
    }
    // baseURL() takes the mutex itself, and the mutex is not recursive, so do not hold it here.
    const QString base = QStringLiteral("%1/%2").arg(baseURL(), QKUpdateURLPath);
    // Logs the address without the query parameters.
    qCInfo(lcToolkit).noquote() << QStringLiteral("%1 Update URL: %2").arg(QK_LOG_LOCATION, base);
    return NSURL::URLWithString(base, parameters);
}
