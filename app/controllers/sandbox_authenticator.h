#pragma once
// The program's one folder authoriser: the toolkit's, made once through the program's Singleton.
// Outside a sandbox (always, here) every request is granted at once with the root folder.
#include "app/lib/singleton.h"

// The toolkit keeps a guarded pointer to the window.
#include <QWidget>

#include "qk_sandbox_file_authenticator.h"

#include <atomic>

class SandboxAuthenticator : public QKSandboxFileAuthenticator,
                             public Singleton<SandboxAuthenticator> {
public:
    // As the toolkit's request; tests can make it refuse.
    void authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message, QWidget* window,
                              CompletionHandler completionHandler);
    void set_refuse_for_testing(bool refuse) { refuse_for_testing_ = refuse; }
    // Scoped access, counted so that tests can see every start matched by a stop.
    void startAccessingURL(const QUrl& url) {
        ++open_accesses_;
        QKSandboxFileAuthenticator::startAccessingURL(url);
    }
    void stopAccessingURL(const QUrl& url) {
        --open_accesses_;
        QKSandboxFileAuthenticator::stopAccessingURL(url);
    }
    int open_accesses() const { return open_accesses_.load(); }
    // The stored folder that covers `url`; an empty URL when none does.
    QUrl authorizedBookmarkURLForURL(const QUrl& url) const {
        return QKSandboxFileAuthenticator::authorizedBookmarkURLForURL(url).value_or(QUrl());
    }

private:
    friend class Singleton<SandboxAuthenticator>;
    SandboxAuthenticator() = default;
    std::atomic<bool> refuse_for_testing_{false};
    std::atomic<int> open_accesses_{0};
};
