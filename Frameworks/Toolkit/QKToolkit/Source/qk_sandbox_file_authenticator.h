#pragma once
// Keeps the folders the user has authorised the program to reach, as bookmarks in the user
// defaults, finds the folder that covers a file, and brackets each use of a file with the start
// and stop of scoped access. Outside a sandbox (always, on Linux) every request is granted at
// once with the root folder; the prompting flow runs only where inSandbox() answers true.
#include "qk_global.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;
class QKSandboxFileAuthenticator;

namespace platform {
class UserDefaults;
}

// User-defaults keys.
QKTOOLKIT_EXPORT extern const QString VTAuthorizedURLsKey;
QKTOOLKIT_EXPORT extern const QString VTAuthorizeAllAlertSuppressKey;

// Lets the program word the alerts and panels before they are shown.
class QKTOOLKIT_EXPORT QKSandboxFileAuthenticatorDelegate {
public:
    virtual ~QKSandboxFileAuthenticatorDelegate() = default;
    virtual void willPromptWhetherToAuthorizeAllWithAlert(QKSandboxFileAuthenticator& authenticator,
                                                          QMessageBox& alert) = 0;
    virtual void willRequestAuthorizationOfURL(QKSandboxFileAuthenticator& authenticator,
                                               const QUrl& url, QFileDialog& openPanel) = 0;
    virtual void willPromptWhetherToAuthorizeAllOrURL(QKSandboxFileAuthenticator& authenticator,
                                                      const QUrl& url, QMessageBox& alert) = 0;
};

class QKTOOLKIT_EXPORT QKSandboxFileAuthenticator {
public:
    using CompletionHandler = std::function<void(bool granted, std::optional<QList<QUrl>> urls)>;
    using SingleURLCompletionHandler = std::function<void(bool granted, std::optional<QUrl> url)>;

    // Loads the stored folders and stores them again, dropping those that no longer resolve.
    explicit QKSandboxFileAuthenticator(platform::UserDefaults* defaults = nullptr);
    virtual ~QKSandboxFileAuthenticator();
    QKSandboxFileAuthenticator(const QKSandboxFileAuthenticator&) = delete;
    QKSandboxFileAuthenticator& operator=(const QKSandboxFileAuthenticator&) = delete;

    virtual bool inSandbox() const { return false; }

    // The program's request; the message is not shown.
    void authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message, QWidget* window,
                              CompletionHandler completionHandler);
    void authorizeItemsAtURLs(const QList<QUrl>& urls, QWidget* window, bool skipPrompt,
                              CompletionHandler completionHandler);
    // The same; the handler receives the last granted URL.
    void authorizeItemsAtURLs_message_window_completionHandlerWithSingleURL(
        const QList<QUrl>& urls, const QString& message, QWidget* window,
        SingleURLCompletionHandler completionHandlerWithSingleURL);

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

    void addAccessoryViewForOpenPanel(QFileDialog& openPanel, const QString& message);
    // A folder chooser starting in the folder, titled and prompted "Authorize"; the caller owns it.
    QFileDialog* openPanelAtDirectoryURL(const QUrl& url);
    std::optional<QUrl> openDialogToAuthorizeURL(const QUrl& url, const QString& title);
    void authorizeAll(QWidget* window);
    std::optional<QUrl> promptUserWhetherToAuthorizeAllOrURL(const QUrl& url, QWidget* window);
    // The open panel lets the user choose only the folder asked for or one of its ancestors.
    bool shouldEnableURL(const QUrl& url) const;

    QKSandboxFileAuthenticatorDelegate* delegate() const { return delegate_; }
    void setDelegate(QKSandboxFileAuthenticatorDelegate* delegate) { delegate_ = delegate; }
    QWidget* mainWindow() const { return main_window_; }
    void setMainWindow(QWidget* window) { main_window_ = window; }
    std::optional<QUrl> URLToAuthorize() const;
    void setURLToAuthorize(const std::optional<QUrl>& url);
    QList<QUrl> currentAuthorizedURLs() const;
    void setCurrentAuthorizedURLs(const QList<QUrl>& urls);
    CompletionHandler authorizedHandler() const;
    void setAuthorizedHandler(CompletionHandler handler);

protected:
    // Shows the panel as a sheet on the window and calls `done` with the chosen folder (none when
    // cancelled). Tests replace it.
    virtual void beginPanelAsSheet(QFileDialog* panel, QWidget* window,
                                   std::function<void(std::optional<QUrl>)> done);
    // Runs `fn` on a new background thread.
    virtual void runInBackground(std::function<void()> fn);

private:
    void loadAuthorizedURLsFromUserDefaults();
    void saveAuthorizedURLsToUserDefaults();
    void addAuthorizedURL(const QUrl& url);
    void authorizeNextURL(QList<QUrl> remaining);
    void finishRequest(bool granted, std::optional<QList<QUrl>> urls);

    platform::UserDefaults& defaults_;
    mutable std::recursive_mutex mutex_;
    QList<QUrl> authorized_urls_;
    // Whether authorized_urls_ holds any, kept with it: asked before every rename of a batch.
    std::atomic<bool> has_authorized_urls_{false};
    std::optional<QUrl> url_to_authorize_;
    QPointer<QWidget> main_window_;
    CompletionHandler authorized_handler_;
    QKSandboxFileAuthenticatorDelegate* delegate_ = nullptr;
    QList<QUrl> current_authorized_urls_;
};
