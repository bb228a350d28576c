#include "app/controllers/sandbox_authenticator.h"

void SandboxAuthenticator::authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message,
                                                QWidget* window,
                                                CompletionHandler completionHandler) {
    if (refuse_for_testing_.load()) {
        if (completionHandler)
            completionHandler(false, std::nullopt);
        return;
    }
    // Outside a sandbox every request is granted at once, with the root folder, as the toolkit
    // grants it: answered here, the request never calls back up from the toolkit.
    if (!inSandbox()) {
        if (completionHandler)
            completionHandler(true, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/"))});
        return;
    }
    QKSandboxFileAuthenticator::authorizeItemsAtURLs(urls, message, window,
                                                     std::move(completionHandler));
}
