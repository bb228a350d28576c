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

private:
    friend class Singleton<SandboxAuthenticator>;
    SandboxAuthenticator() = default;
    std::atomic<bool> refuse_for_testing_{false};
};
