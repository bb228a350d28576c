#pragma once
// The folders the user has authorised the program to reach, kept as bookmarks in the user
// defaults: which stored folder covers a file, and the start and stop of scoped access around
// each use of a file, asked from the batch queue, the icon loader and the main thread alike.
// Bringing the user to authorise a folder (the requests, their panels and alerts) is
// QKSandboxFileAuthenticator's, in the toolkit's widget library.
#include "qk_global.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <optional>

namespace platform {
class UserDefaults;
}

// User-defaults key of the stored bookmarks.
QKTOOLKIT_EXPORT extern const QString VTAuthorizedURLsKey;

class QKTOOLKIT_EXPORT QKSandboxFileAuthenticatorCore {
public:
    // Loads the stored folders and stores them again, dropping those that no longer resolve.
    explicit QKSandboxFileAuthenticatorCore(platform::UserDefaults* defaults = nullptr);
    virtual ~QKSandboxFileAuthenticatorCore();
    QKSandboxFileAuthenticatorCore(const QKSandboxFileAuthenticatorCore&) = delete;
    QKSandboxFileAuthenticatorCore& operator=(const QKSandboxFileAuthenticatorCore&) = delete;

    virtual bool inSandbox() const { return false; }

    // The first stored folder that is the URL, contains it, or whose path leads its path.
    std::optional<QUrl> authorizedBookmarkURLForURL(const QUrl& url) const;
    void startAccessingURL(const QUrl& url) const;
    void stopAccessingURL(const QUrl& url) const;

    void permanentlyAuthorizeUserSelectedURL(const QUrl& url);
    bool hasAuthorizedURLs() const;
    bool isAuthorizedURL(const QUrl& url) const;
    QList<QUrl> authorizedURLs() const;

    // The nearest folder holding every URL; an empty list is a programming error.
    static QUrl commonParentURLForURLs(const QList<QUrl>& urls);
    // The first path's components lead (or equal) the second's; true for an empty first path.
    static bool path_isParentOrIsPathOfTarget(const QString& path, const QString& target);

protected:
    platform::UserDefaults& defaults() const { return defaults_; }
    // Appends the folder (unless it is stored already), stores every bookmark and reloads them.
    void addAuthorizedURL(const QUrl& url);

private:
    void loadAuthorizedURLsFromUserDefaults();
    void saveAuthorizedURLsToUserDefaults();

    platform::UserDefaults& defaults_;
    mutable std::recursive_mutex mutex_;
    QList<QUrl> authorized_urls_;
    // Whether authorized_urls_ holds any, kept with it: asked before every rename of a batch.
    std::atomic<bool> has_authorized_urls_{false};
};
