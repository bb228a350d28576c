#include "app/controllers/sandbox_authenticator.h"

void SandboxAuthenticator::authorizeItemsAtURLs(const QList<QUrl>& urls, const QString& message,
                                                QWidget* window,
                                                CompletionHandler completionHandler) {
    if (refuse_for_testing_.load()) {
        if (completionHandler)
            completionHandler(false, std::nullopt);
        return;
    }
    QKSandboxFileAuthenticator::authorizeItemsAtURLs(urls, message, window,
                                                     std::move(completionHandler));
}
