/*
 * Holds the authorised folders in a list behind a mutex and mirrors that list, as bookmark data,
 * in the user defaults. A new folder is appended, written out and read back, so the list ends up
 * holding what the stored bookmarks resolve to. Lookups walk the list in order and the first match
 * wins. Starting and stopping access both go through such a lookup and act on the stored folder,
 * not on the file asked about.
 */
#include "qk_sandbox_file_authenticator_core.h"

#include "Foundation/ns_url_additions.h"
#include "platform/path_names.h"
#include "platform/security_scoped_bookmark.h"
#include "platform/user_defaults.h"
#include "qk_log.h"

#include <QDir>
#include <QtDebug>

#include <stdexcept>

const QString VTAuthorizedURLsKey = QStringLiteral("VTAuthorizedURLsKey");

namespace {

QUrl parent_url(const QUrl& url) {
    return QUrl::fromLocalFile(platform::folder_of(url.toLocalFile()));
}

// cleanPath works on the text alone: it drops a trailing slash and resolves dots, so "/a/b/../c/"
// becomes "/a/c" and both spellings compare equal.
QUrl path_form(const QUrl& url) {
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

} // namespace

// Null picks the standard defaults. The object is held by reference, so one passed in must outlive
// this authenticator.
QKSandboxFileAuthenticatorCore::QKSandboxFileAuthenticatorCore(platform::UserDefaults* defaults)
    : defaults_(defaults ? *defaults : platform::UserDefaults::standard()) {
    std::lock_guard lock(mutex_);
    loadAuthorizedURLsFromUserDefaults();
    saveAuthorizedURLsToUserDefaults();
}

QKSandboxFileAuthenticatorCore::~QKSandboxFileAuthenticatorCore() = default;

void QKSandboxFileAuthenticatorCore::loadAuthorizedURLsFromUserDefaults() {
    // The constructor and addAuthorizedURL call this with the mutex already held, which works
    // because the mutex is recursive.
    std::lock_guard lock(mutex_);
    authorized_urls_.clear();
    const QVariantList stored = defaults_.array_for_key(VTAuthorizedURLsKey);
    for (const QVariant& item : stored) {
        QString error;
        const auto resolved = platform::url_by_resolving_bookmark_data(item.toByteArray(), &error);
        // A stale bookmark is dropped like one that fails to resolve; the next save then leaves it
        // out of the defaults too.
        if (!resolved || resolved->stale) {
            if (resolved)
                error = QStringLiteral("The bookmark is stale.");
            qCWarning(lcToolkit).noquote()
                << QStringLiteral("%1 ERROR: restoring authorized URL: %2")
                       .arg(QK_LOG_LOCATION, error);
            continue;
        }
        authorized_urls_.append(resolved->url);
    }
    has_authorized_urls_ = !authorized_urls_.isEmpty();
}

void QKSandboxFileAuthenticatorCore::saveAuthorizedURLsToUserDefaults() {
    std::lock_guard lock(mutex_);
    QVariantList bookmarks;
    for (const QUrl& url : std::as_const(authorized_urls_)) {
        platform::start_accessing_security_scoped_resource(url);
        QString error;
        const auto data = platform::bookmark_data_for_url(url, &error);
        // Access ends before the result is looked at, so the failure branch below leaves none
        // open.
        platform::stop_accessing_security_scoped_resource(url);
        if (!data) {
            qCWarning(lcToolkit).noquote()
                << QStringLiteral("%1 ERROR saving security-scoped bookmark for %2: %3")
                       .arg(QK_LOG_LOCATION, url.toString(), error);
            continue;
        }
        bookmarks.append(*data);
    }
    defaults_.set_object(VTAuthorizedURLsKey, bookmarks);
}

void QKSandboxFileAuthenticatorCore::addAuthorizedURL(const QUrl& url) {
    std::lock_guard lock(mutex_);
    // The same folder authorised again adds nothing (the first covering entry answers anyway).
    for (const QUrl& stored : std::as_const(authorized_urls_)) {
        if (NSURL::isEqualToURL(stored, url))
            return;
    }
    // Saving writes the list as it stands in memory, so the folder has to be in it first. The
    // reload sets the flag again from what survived: a folder whose bookmark could not be made
    // does not stay listed.
    authorized_urls_.append(url);
    has_authorized_urls_ = true;
    saveAuthorizedURLsToUserDefaults();
    loadAuthorizedURLsFromUserDefaults();
}

void QKSandboxFileAuthenticatorCore::permanentlyAuthorizeUserSelectedURL(const QUrl& url) {
    addAuthorizedURL(url);
}

bool QKSandboxFileAuthenticatorCore::hasAuthorizedURLs() const {
    // Reads the atomic flag without the mutex, so the answer does not wait for a load or save on
    // another thread.
    return has_authorized_urls_.load();
}

QList<QUrl> QKSandboxFileAuthenticatorCore::authorizedURLs() const {
    std::lock_guard lock(mutex_);
    return authorized_urls_;
}

bool QKSandboxFileAuthenticatorCore::isAuthorizedURL(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    for (const QUrl& stored : authorized_urls_) {
        if (path_form(stored) == path_form(url) || NSURL::isFileURLAndSubpathOfFileURL(url, stored))
            return true;
    }
    return false;
}

std::optional<QUrl>
QKSandboxFileAuthenticatorCore::authorizedBookmarkURLForURL(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    for (const QUrl& stored : authorized_urls_) {
        if (NSURL::isEqualToURL(url, stored) || NSURL::isFileURLAndSubpathOfFileURL(url, stored) ||
            path_isParentOrIsPathOfTarget(stored.toLocalFile(), url.toLocalFile()))
            return stored;
    }
    return std::nullopt;
}

// Start and stop each look the folder up afresh, so a pair reaches the same folder only while the
// first match for the URL stays the same. A URL that no stored folder covers is passed over
// silently.
void QKSandboxFileAuthenticatorCore::startAccessingURL(const QUrl& url) const {
    if (const auto covering = authorizedBookmarkURLForURL(url))
        platform::start_accessing_security_scoped_resource(*covering);
}

void QKSandboxFileAuthenticatorCore::stopAccessingURL(const QUrl& url) const {
    if (const auto covering = authorizedBookmarkURLForURL(url))
        platform::stop_accessing_security_scoped_resource(*covering);
}

bool QKSandboxFileAuthenticatorCore::path_isParentOrIsPathOfTarget(const QString& path,
                                                                   const QString& target) {
    const QStringList parent = NSURL::pathComponents(path);
    const QStringList child = NSURL::pathComponents(target);
    // This also keeps child.at(i) in range below. Whole components are compared, so "/a/b" leads
    // "/a/b/c" but not "/a/bc".
    if (parent.size() > child.size())
        return false;
    for (qsizetype i = 0; i < parent.size(); ++i) {
        if (parent.at(i) != child.at(i))
            return false;
    }
    return true;
}

QUrl QKSandboxFileAuthenticatorCore::commonParentURLForURLs(const QList<QUrl>& urls) {
    if (urls.isEmpty())
        throw std::logic_error("Can't find parent of empty URLs list");
    const QUrl root = NSURL::rootFileURL();
    // The candidate only ever climbs, so URLs already handled stay inside it and need no second
    // check. For "/a/b/x" and "/a/c/y" it climbs to "/a"; the root test ends the climb when
    // nothing nearer fits.
    QUrl candidate = urls.first();
    for (const QUrl& url : urls) {
        while (!NSURL::isFileURLAndSubpathOfFileURL(url, candidate) && path_form(candidate) != root)
            candidate = parent_url(candidate);
    }
    return candidate;
}
