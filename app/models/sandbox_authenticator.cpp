/*
 * Answers access requests without asking any system service: a request completes before the call
 * returns, bookmark lookups find nothing, and starting or stopping access only moves a counter.
 */
#include "app/models/sandbox_authenticator.h"

void SandboxAuthenticator::authorizeItemsAtURLs(const QList<QUrl>&, const QString&, QWidget*,
                                                const CompletionHandler& completion) {
    if (!completion)
        return;
    if (refuse_for_testing_.load()) {
        completion(false, {});
        return;
    }
    completion(true, {QUrl::fromLocalFile(QStringLiteral("/"))});
}

QUrl SandboxAuthenticator::authorizedBookmarkURLForURL(const QUrl&) const {
    return QUrl();
}

bool SandboxAuthenticator::startAccessingURL(const QUrl& url) {
    if (url.isEmpty())
        return false;
    // Balanced by one stopAccessingURL() call with a non-empty URL.
    ++open_accesses_;
    return true;
}

void SandboxAuthenticator::stopAccessingURL(const QUrl& url) {
    if (!url.isEmpty())
        --open_accesses_;
}
