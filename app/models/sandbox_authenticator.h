#pragma once
// The program's one folder authoriser. There is no sandbox here, so every request is granted at
// once with the root folder, no stored folder ever covers a path, and scoped access is a
// balanced no-op; the delegate hooks carry the program's wording for when it does prompt.
#include "app/lib/singleton.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QMessageBox;
class QFileDialog;
class QWidget;
class SandboxAuthenticator;

class SandboxAuthenticatorDelegate {
public:
    virtual ~SandboxAuthenticatorDelegate() = default;
    virtual void fileAuthenticatorWillPromptWhetherToAuthorizeAllWithAlert(SandboxAuthenticator&,
                                                                           QMessageBox&) {}
    virtual void fileAuthenticatorWillPromptWhetherToAuthorizeAllOrURL(SandboxAuthenticator&,
                                                                       const QUrl&, QMessageBox&) {}
    virtual void fileAuthenticatorWillRequestAuthorizationOfURL(SandboxAuthenticator&, const QUrl&,
                                                                QFileDialog&) {}
};

class SandboxAuthenticator : public Singleton<SandboxAuthenticator> {
public:
    using CompletionHandler = std::function<void(bool granted, const QList<QUrl>& urls)>;

    void set_delegate(SandboxAuthenticatorDelegate* delegate) { delegate_ = delegate; }
    SandboxAuthenticatorDelegate* delegate() const { return delegate_; }

    // Calls `completion` exactly once; outside a sandbox at once, on the calling thread.
    void authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message, QWidget* window,
                              const CompletionHandler& completion);
    // Whether any folder is stored at all (never, outside a sandbox).
    bool has_authorized_folders() const { return false; }
    // The stored folder that covers `url`; empty when none does.
    QUrl authorizedBookmarkURLForURL(const QUrl& url) const;
    bool startAccessingURL(const QUrl& url);
    void stopAccessingURL(const QUrl& url);

    // Starts not yet matched by a stop (tests).
    int open_accesses() const { return open_accesses_.load(); }
    // Makes the next requests refused (tests).
    void set_refuse_for_testing(bool refuse) { refuse_for_testing_ = refuse; }

private:
    friend class Singleton<SandboxAuthenticator>;
    SandboxAuthenticator() = default;

    std::atomic<SandboxAuthenticatorDelegate*> delegate_{nullptr};
    std::atomic<int> open_accesses_{0};
    std::atomic<bool> refuse_for_testing_{false};
};
