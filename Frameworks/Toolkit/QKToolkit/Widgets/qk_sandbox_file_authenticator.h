#pragma once
// Brings the user to authorise the folders a batch of files needs before it is touched: one
// folder-choosing panel per missing folder, as a sheet on the main window, and the alerts around
// them, each adjusted by a delegate first. The stored folders, the lookups and the scoped access
// are the core's (QKSandboxFileAuthenticatorCore). Outside a sandbox (always, on Linux) every
// request is granted at once with the root folder; the prompting flow runs only where
// inSandbox() answers true.
#include "qk_sandbox_file_authenticator_core.h"
#include "qk_widgets_global.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;
class QKSandboxFileAuthenticator;

// User-defaults key: the authorise-all alert is not shown again.
QKTOOLKITWIDGETS_EXPORT extern const QString VTAuthorizeAllAlertSuppressKey;

// Lets the program word the alerts and panels before they are shown.
class QKTOOLKITWIDGETS_EXPORT QKSandboxFileAuthenticatorDelegate {
public:
    virtual ~QKSandboxFileAuthenticatorDelegate() = default;
    virtual void willPromptWhetherToAuthorizeAllWithAlert(QKSandboxFileAuthenticator& authenticator,
                                                          QMessageBox& alert) = 0;
    virtual void willRequestAuthorizationOfURL(QKSandboxFileAuthenticator& authenticator,
                                               const QUrl& url, QFileDialog& openPanel) = 0;
    virtual void willPromptWhetherToAuthorizeAllOrURL(QKSandboxFileAuthenticator& authenticator,
                                                      const QUrl& url, QMessageBox& alert) = 0;
};

class QKTOOLKITWIDGETS_EXPORT QKSandboxFileAuthenticator : public QKSandboxFileAuthenticatorCore {
public:
    using CompletionHandler = std::function<void(bool granted, std::optional<QList<QUrl>> urls)>;
    using SingleURLCompletionHandler = std::function<void(bool granted, std::optional<QUrl> url)>;

    explicit QKSandboxFileAuthenticator(platform::UserDefaults* defaults = nullptr);
    ~QKSandboxFileAuthenticator() override;

    // The program's request; the message is not shown.
    void authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message, QWidget* window,
                              CompletionHandler completionHandler);
    void authorizeItemsAtURLs(const QList<QUrl>& urls, QWidget* window, bool skipPrompt,
                              CompletionHandler completionHandler);
    // The same; the handler receives the last granted URL.
    void authorizeItemsAtURLs_message_window_completionHandlerWithSingleURL(
        const QList<QUrl>& urls, const QString& message, QWidget* window,
        SingleURLCompletionHandler completionHandlerWithSingleURL);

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
    // Runs `fn` on the thread pool, away from the main thread.
    virtual void runInBackground(std::function<void()> fn);

private:
    void authorizeNextURL(QList<QUrl> remaining);
    void finishRequest(bool granted, std::optional<QList<QUrl>> urls);

    // Guards the fields of the request in progress.
    mutable std::mutex request_mutex_;
    std::optional<QUrl> url_to_authorize_;
    QPointer<QWidget> main_window_;
    CompletionHandler authorized_handler_;
    QKSandboxFileAuthenticatorDelegate* delegate_ = nullptr;
    QList<QUrl> current_authorized_urls_;
};
