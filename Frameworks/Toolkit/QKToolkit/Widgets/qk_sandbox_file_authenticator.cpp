/*
 * Asks the user for access to folders, one panel after another, and reports the outcome to a
 * completion handler. authorizeItemsAtURLs() reduces the URLs to distinct folders and moves to the
 * main thread, where authorizeNextURL() skips folders already authorized and opens a panel for the
 * next one. Each accepted panel queues another call of authorizeNextURL(), until the list is empty
 * or the user cancels; finishRequest() then runs the handler on a pool thread. The wanted folder,
 * the grants so far and the handler are members guarded by request_mutex_. Two further methods
 * only put up alerts before any of this starts.
 */
#include "qk_sandbox_file_authenticator.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "Foundation/ns_url_additions.h"
#include "platform/main_thread.h"
#include "platform/user_defaults.h"
#include "qk_app_info.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QThreadPool>

// The defaults key that silences the alert of authorizeAll().
const QString VTAuthorizeAllAlertSuppressKey = QStringLiteral("VTAuthorizeAllAlertSuppressKey");

namespace {

QString tr_auth(const char* text) {
    return QCoreApplication::translate("QKSandboxFileAuthenticator", text);
}

// A folder chooser that accepts only what the authoriser allows.
class AuthorizationPanel : public QFileDialog {
public:
    AuthorizationPanel(const QKSandboxFileAuthenticator& authenticator, QWidget* parent)
        : QFileDialog(parent), authenticator_(authenticator) {}

    // Returning without calling the base method leaves the panel open, so the user can pick
    // another folder.
    void accept() override {
        const QList<QUrl> chosen = selectedUrls();
        if (chosen.isEmpty() || !authenticator_.shouldEnableURL(chosen.first()))
            return;
        QFileDialog::accept();
    }

private:
    // Held by reference, so the authenticator must outlive its panels.
    const QKSandboxFileAuthenticator& authenticator_;
};

} // namespace

QKSandboxFileAuthenticator::QKSandboxFileAuthenticator(platform::UserDefaults* defaults)
    : QKSandboxFileAuthenticatorCore(defaults) {
    // A value registered earlier under this key is left as it is.
    if (!this->defaults().registered_defaults().contains(VTAuthorizeAllAlertSuppressKey))
        this->defaults().register_defaults({{VTAuthorizeAllAlertSuppressKey, false}});
}

QKSandboxFileAuthenticator::~QKSandboxFileAuthenticator() = default;

void QKSandboxFileAuthenticator::authorizeItemsAtURLs(const QList<QUrl>& urls,
                                                      const QString& message, QWidget* window,
                                                      CompletionHandler completionHandler) {
    Q_UNUSED(message);
    authorizeItemsAtURLs(urls, window, false, std::move(completionHandler));
}

void QKSandboxFileAuthenticator::authorizeItemsAtURLs_message_window_completionHandlerWithSingleURL(
    const QList<QUrl>& urls, const QString& message, QWidget* window,
    SingleURLCompletionHandler completionHandlerWithSingleURL) {
    // Adapts the list handler to a single URL: grants A and B report B, the last one gathered. A
    // refusal carries no list, so the URL is empty too.
    authorizeItemsAtURLs(urls, message, window,
                         [handler = std::move(completionHandlerWithSingleURL)](
                             bool granted, std::optional<QList<QUrl>> granted_urls) {
                             std::optional<QUrl> last;
                             if (granted_urls && !granted_urls->isEmpty())
                                 last = granted_urls->last();
                             if (handler)
                                 handler(granted, last);
                         });
}

void QKSandboxFileAuthenticator::authorizeItemsAtURLs(const QList<QUrl>& urls, QWidget* window,
                                                      bool skipPrompt,
                                                      CompletionHandler completionHandler) {
    Q_UNUSED(skipPrompt);
    // Outside the sandbox nothing is asked. The handler is called directly on the calling thread
    // with the root URL, whereas a sandboxed request reports from a pool thread.
    if (!inSandbox()) {
        if (completionHandler)
            completionHandler(true, QList<QUrl>{NSURL::rootFileURL()});
        return;
    }
    // Two files that lead to the same folder cause one question, not two. The order of first
    // appearance is kept.
    QList<QUrl> folders;
    for (const QUrl& url : urls) {
        const QUrl folder = commonParentURLForURLs({url});
        bool known = false;
        for (const QUrl& f : std::as_const(folders))
            known = known || f == folder;
        if (!known)
            folders.append(folder);
    }
    platform::run_on_main_thread(
        [this, window, folders, handler = std::move(completionHandler)]() mutable {
            // The state is set before the walk begins, because authorizeNextURL() and
            // finishRequest() read the window, the grants and the handler from the members.
            setMainWindow(window);
            setAuthorizedHandler(std::move(handler));
            setCurrentAuthorizedURLs({});
            authorizeNextURL(folders);
        },
        true);
}

void QKSandboxFileAuthenticator::finishRequest(bool granted, std::optional<QList<QUrl>> urls) {
    // Works on a copy, so the handler runs without the lock held. It runs on a pool thread and
    // must not touch widgets directly.
    CompletionHandler handler = authorizedHandler();
    if (!handler)
        return;
    runInBackground([handler, granted, urls] { handler(granted, urls); });
}

// Works from the end of the list. With A, B and C where C is already authorized, C is dropped, a
// panel asks for B, and A follows in a later call. An empty list counts as granted.
void QKSandboxFileAuthenticator::authorizeNextURL(QList<QUrl> remaining) {
    while (true) {
        if (remaining.isEmpty()) {
            finishRequest(true, currentAuthorizedURLs());
            return;
        }
        const QUrl folder = remaining.last();
        if (!isAuthorizedURL(folder))
            break;
        // The bookmark that covers the folder is reported, once, even if several folders share it.
        if (const auto covering = authorizedBookmarkURLForURL(folder)) {
            QList<QUrl> current = currentAuthorizedURLs();
            if (!current.contains(*covering)) {
                current.append(*covering);
                setCurrentAuthorizedURLs(current);
            }
        }
        // Shrinking the list is what brings the loop to its end.
        remaining.removeAll(folder);
    }
    const QUrl folder = remaining.last();
    // Set before the panel opens, since the panel's accept() tests the choice against it through
    // shouldEnableURL().
    setURLToAuthorize(folder);
    QFileDialog* panel = openPanelAtDirectoryURL(folder);
    // The delegate gets the panel before it is shown and can still adjust it.
    if (delegate_)
        delegate_->willRequestAuthorizationOfURL(*this, folder, *panel);
    beginPanelAsSheet(
        panel, mainWindow(), [this, folder, remaining](std::optional<QUrl> chosen) mutable {
            // One refusal ends the whole request: the folders left are not asked for, and the
            // handler gets no list.
            if (!chosen) {
                finishRequest(false, std::nullopt);
                return;
            }
            // The choice is recorded, which may be a parent of the folder asked for, and the
            // folder itself is struck from the list.
            addAuthorizedURL(*chosen);
            setURLToAuthorize(std::nullopt);
            QList<QUrl> current = currentAuthorizedURLs();
            current.append(*chosen);
            setCurrentAuthorizedURLs(current);
            remaining.removeAll(folder);
            // Queued, so this panel's finished signal has been dealt with before the next panel
            // opens.
            QMetaObject::invokeMethod(
                qApp, [this, remaining] { authorizeNextURL(remaining); }, Qt::QueuedConnection);
        });
}

void QKSandboxFileAuthenticator::beginPanelAsSheet(QFileDialog* panel, QWidget* window,
                                                   std::function<void(std::optional<QUrl>)> done) {
    // The flags are passed along because setParent() without them would reset them and turn the
    // panel into an embedded child.
    if (window)
        panel->setParent(window, panel->windowFlags() | Qt::Sheet);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // finished is emitted for accepting and for cancelling alike, so done is called in both cases,
    // with an empty value after a cancel.
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        std::optional<QUrl> chosen;
        if (result == QDialog::Accepted && !panel->selectedUrls().isEmpty())
            chosen = panel->selectedUrls().first();
        // Deletion is deferred because the panel is still emitting its signal.
        panel->deleteLater();
        done(chosen);
    });
    panel->open();
}

void QKSandboxFileAuthenticator::runInBackground(std::function<void()> fn) {
    QThreadPool::globalInstance()->start(std::move(fn));
}

QFileDialog* QKSandboxFileAuthenticator::openPanelAtDirectoryURL(const QUrl& url) {
    // Created without a parent, so the caller must see to its deletion: beginPanelAsSheet() does
    // so on finishing, openDialogToAuthorizeURL() through a unique_ptr.
    auto* panel = new AuthorizationPanel(*this, nullptr);
    // Qt's own dialog has a widget layout, which addAccessoryViewForOpenPanel() needs for its
    // extra row.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setFileMode(QFileDialog::Directory);
    panel->setWindowTitle(tr_auth("Authorize"));
    panel->setLabelText(QFileDialog::Accept, tr_auth("Authorize"));
    panel->setDirectoryUrl(url);
    return panel;
}

bool QKSandboxFileAuthenticator::shouldEnableURL(const QUrl& url) const {
    const auto wanted = URLToAuthorize();
    // With no folder wanted, every choice is refused.
    if (!wanted)
        return false;
    // Either the wanted folder or one above it will do: for /home/u/docs, /home/u is accepted as
    // well, but a folder inside docs is not.
    return NSURL::isEqualToURL(url, *wanted) || NSURL::isFileURLAndSubpathOfFileURL(*wanted, url);
}

void QKSandboxFileAuthenticator::addAccessoryViewForOpenPanel(QFileDialog& openPanel,
                                                              const QString& message) {
    QFileDialog* panel = &openPanel;
    platform::run_on_main_thread(
        [panel, message] {
            auto* accessory = new QWidget(panel);
            accessory->resize(800, 50);
            auto* label = new QLabel(message, accessory);
            // The width of 760 leaves a margin of 20 on both sides of the 800 wide view.
            label->setGeometry(20, 0, 760, 50);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            // The message takes a new last row across all columns. Without a grid layout it stays
            // a plain child of the panel.
            if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
                grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
            accessory->setObjectName(QStringLiteral("QKAccessoryView"));
        },
        true);
}

std::optional<QUrl> QKSandboxFileAuthenticator::openDialogToAuthorizeURL(const QUrl& url,
                                                                         const QString& title) {
    setURLToAuthorize(url);
    std::unique_ptr<QFileDialog> panel(openPanelAtDirectoryURL(url));
    panel->setWindowTitle(title);
    panel->setLabelText(QFileDialog::Accept, title);
    // exec() blocks until the panel closes. The chosen URL is just returned; nothing is recorded
    // as authorized here.
    if (panel->exec() != QDialog::Accepted || panel->selectedUrls().isEmpty())
        return std::nullopt;
    return panel->selectedUrls().first();
}

void QKSandboxFileAuthenticator::authorizeAll(QWidget* window) {
    // The question is skipped when the user silenced it, when there is no sandbox, or when some
    // folder is already authorized.
    if (defaults().bool_for_key(VTAuthorizeAllAlertSuppressKey) || !inSandbox() ||
        hasAuthorizedURLs())
        return;
    QMessageBox alert(window);
    alert.setInformativeText(
        tr_auth("If you choose to authorize later you will be asked for permission on an as "
                "needed basis when you work with specific files."));
    NSAlert::addButtonWithTitle(alert, tr_auth("Authorize Now\u2026"));
    NSAlert::addButtonWithTitle(alert, tr_auth("Authorize Later"));
    auto* suppress =
        new QCheckBox(QCoreApplication::translate("NSAlert", "Do not show this message again"));
    alert.setCheckBox(suppress);
    // The delegate can change the alert after its buttons and check box are in place and before it
    // is shown.
    if (delegate_)
        delegate_->willPromptWhetherToAuthorizeAllWithAlert(*this, alert);
    const int code = NSAlert::runModalSheetForWindow(alert, window);
    // Asks for the root folder, which covers everything below it; the outcome is not needed, hence
    // the empty handler.
    if (code == NSAlert::NSAlertFirstButtonReturn)
        authorizeItemsAtURLs({NSURL::rootFileURL()}, window, true,
                             [](bool, std::optional<QList<QUrl>>) {});
    // The tick is honoured for both buttons.
    if (suppress->isChecked())
        defaults().set_bool(VTAuthorizeAllAlertSuppressKey, true);
}

std::optional<QUrl>
QKSandboxFileAuthenticator::promptUserWhetherToAuthorizeAllOrURL(const QUrl& url, QWidget* window) {
    const QString name = QKAppInfo::sharedInfo().name();
    QMessageBox alert(window);
    alert.setText(tr_auth("%1 cannot access your files at the moment due to it not being "
                          "authorized by you for the "
                          "OS X Sandbox.")
                      .arg(name));
    alert.setInformativeText(
        tr_auth("Please authorize %1 to be able to access \"%2\".").arg(name, url.fileName()));
    NSAlert::addButtonWithTitle(alert, tr_auth("Authorize\u2026"));
    NSAlert::addButtonWithTitle(alert, tr_auth("Cancel"));
    if (delegate_)
        delegate_->willPromptWhetherToAuthorizeAllOrURL(*this, url, alert);
    // Agreeing merely returns the URL that was passed in; opening the panel for it is left to the
    // caller.
    if (NSAlert::runModalSheetForWindow(alert, window) == NSAlert::NSAlertFirstButtonReturn)
        return url;
    return std::nullopt;
}

// This and the following accessors lock for a single copy, so callers hold their own value
// afterwards. Reading and then writing back takes two locks; authorizeNextURL() does this on the
// main thread.
std::optional<QUrl> QKSandboxFileAuthenticator::URLToAuthorize() const {
    std::lock_guard lock(request_mutex_);
    return url_to_authorize_;
}

void QKSandboxFileAuthenticator::setURLToAuthorize(const std::optional<QUrl>& url) {
    std::lock_guard lock(request_mutex_);
    url_to_authorize_ = url;
}

// The grants gathered so far for the running request, in the order they were found or chosen.
QList<QUrl> QKSandboxFileAuthenticator::currentAuthorizedURLs() const {
    std::lock_guard lock(request_mutex_);
    return current_authorized_urls_;
}

void QKSandboxFileAuthenticator::setCurrentAuthorizedURLs(const QList<QUrl>& urls) {
    std::lock_guard lock(request_mutex_);
    current_authorized_urls_ = urls;
}

QKSandboxFileAuthenticator::CompletionHandler
QKSandboxFileAuthenticator::authorizedHandler() const {
    std::lock_guard lock(request_mutex_);
    return authorized_handler_;
}

void QKSandboxFileAuthenticator::setAuthorizedHandler(CompletionHandler handler) {
    std::lock_guard lock(request_mutex_);
    authorized_handler_ = std::move(handler);
}
