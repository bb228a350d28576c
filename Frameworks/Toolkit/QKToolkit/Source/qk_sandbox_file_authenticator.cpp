/*
 * Keeps the folders the user has granted, stored as security-scoped bookmarks in the user
 * defaults, and asks for more through folder panels. A request reduces its URLs to folders and
 * handles them on the main thread: authorizeNextURL skips covered folders, shows a panel for the
 * next one, stores the answer and queues itself again, until finishRequest hands the result to the
 * handler on a background thread. The list and the state of the current request share one mutex.
 */
#include "qk_sandbox_file_authenticator.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "Foundation/ns_url_additions.h"
#include "platform/main_thread.h"
#include "platform/path_names.h"
#include "platform/security_scoped_bookmark.h"
#include "platform/user_defaults.h"
#include "qk_app_info.h"
#include "qk_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QtDebug>

#include <stdexcept>
#include <thread>

const QString VTAuthorizedURLsKey = QStringLiteral("VTAuthorizedURLsKey");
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

    void accept() override {
        const QList<QUrl> chosen = selectedUrls();
        if (chosen.isEmpty() || !authenticator_.shouldEnableURL(chosen.first()))
            return;
        QFileDialog::accept();
    }

private:
    const QKSandboxFileAuthenticator& authenticator_;
};

QUrl parent_url(const QUrl& url) {
    return QUrl::fromLocalFile(platform::folder_of(url.toLocalFile()));
}

// Cleaned paths can be compared as text: "/a/b/" and "/a/./b" both become "/a/b". Symbolic links
// are not resolved.
QUrl path_form(const QUrl& url) {
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

} // namespace

QKSandboxFileAuthenticator::QKSandboxFileAuthenticator(platform::UserDefaults* defaults)
    : defaults_(defaults ? *defaults : platform::UserDefaults::standard()) {
    if (!defaults_.registered_defaults().contains(VTAuthorizeAllAlertSuppressKey))
        defaults_.register_defaults({{VTAuthorizeAllAlertSuppressKey, false}});
    // The two calls below lock mutex_ again, so it has to be a recursive mutex; addAuthorizedURL
    // relies on the same.
    std::lock_guard lock(mutex_);
    loadAuthorizedURLsFromUserDefaults();
    // Writing the list straight back removes stored bookmarks that were stale or failed to
    // resolve, since loading left them out.
    saveAuthorizedURLsToUserDefaults();
}

QKSandboxFileAuthenticator::~QKSandboxFileAuthenticator() = default;

void QKSandboxFileAuthenticator::loadAuthorizedURLsFromUserDefaults() {
    std::lock_guard lock(mutex_);
    authorized_urls_.clear();
    const QVariantList stored = defaults_.array_for_key(VTAuthorizedURLsKey);
    for (const QVariant& item : stored) {
        QString error;
        const auto resolved = platform::url_by_resolving_bookmark_data(item.toByteArray(), &error);
        if (!resolved || resolved->stale) {
            if (resolved)
                error = QStringLiteral("The bookmark is stale.");
            qCWarning(lcToolkit).noquote()
                << QStringLiteral("%1 ERROR: restoring authorized URL: %2")
                       .arg(QK_LOG_LOCATION, error);
            continue;
        }
        authorized_urls_.append(resolved->url);
    }
    // Kept beside the list so that hasAuthorizedURLs can answer without the mutex; code that
    // changes the list has to update it.
    has_authorized_urls_ = !authorized_urls_.isEmpty();
}

void QKSandboxFileAuthenticator::saveAuthorizedURLsToUserDefaults() {
    std::lock_guard lock(mutex_);
    QVariantList bookmarks;
    for (const QUrl& url : std::as_const(authorized_urls_)) {
        // Access is open just while the bookmark is made, and closed before the result is tested,
        // so the failure path leaves nothing open.
        platform::start_accessing_security_scoped_resource(url);
        QString error;
        const auto data = platform::bookmark_data_for_url(url, &error);
        platform::stop_accessing_security_scoped_resource(url);
        if (!data) {
            qCWarning(lcToolkit).noquote()
                << QStringLiteral("%1 ERROR saving security-scoped bookmark for %2: %3")
                       .arg(QK_LOG_LOCATION, url.toString(), error);
            continue;
        }
        bookmarks.append(*data);
    }
    defaults_.set_object(VTAuthorizedURLsKey, bookmarks);
}

void QKSandboxFileAuthenticator::addAuthorizedURL(const QUrl& url) {
    std::lock_guard lock(mutex_);
    // The same folder authorised again adds nothing (the first covering entry answers anyway).
    for (const QUrl& stored : std::as_const(authorized_urls_)) {
        if (NSURL::isEqualToURL(stored, url))
            return;
    }
    authorized_urls_.append(url);
    has_authorized_urls_ = true;
    // Writing and reading back makes memory match what was stored: a URL whose bookmark could not
    // be made drops out again, and has_authorized_urls_ follows.
    saveAuthorizedURLsToUserDefaults();
    loadAuthorizedURLsFromUserDefaults();
}

void QKSandboxFileAuthenticator::permanentlyAuthorizeUserSelectedURL(const QUrl& url) {
    addAuthorizedURL(url);
}

bool QKSandboxFileAuthenticator::hasAuthorizedURLs() const {
    return has_authorized_urls_.load();
}

QList<QUrl> QKSandboxFileAuthenticator::authorizedURLs() const {
    std::lock_guard lock(mutex_);
    return authorized_urls_;
}

bool QKSandboxFileAuthenticator::isAuthorizedURL(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    for (const QUrl& stored : authorized_urls_) {
        if (path_form(stored) == path_form(url) || NSURL::isFileURLAndSubpathOfFileURL(url, stored))
            return true;
    }
    return false;
}

std::optional<QUrl> QKSandboxFileAuthenticator::authorizedBookmarkURLForURL(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    for (const QUrl& stored : authorized_urls_) {
        // Entries are tried in list order and the first that covers the URL wins, even if a later
        // one is nearer. The stored URL is returned because access is opened on it.
        if (NSURL::isEqualToURL(url, stored) || NSURL::isFileURLAndSubpathOfFileURL(url, stored) ||
            path_isParentOrIsPathOfTarget(stored.toLocalFile(), url.toLocalFile()))
            return stored;
    }
    return std::nullopt;
}

// Does nothing for a URL that no entry covers. Start and stop each look up the entry anew, so they
// match as long as the first covering entry stays the same.
void QKSandboxFileAuthenticator::startAccessingURL(const QUrl& url) const {
    if (const auto covering = authorizedBookmarkURLForURL(url))
        platform::start_accessing_security_scoped_resource(*covering);
}

void QKSandboxFileAuthenticator::stopAccessingURL(const QUrl& url) const {
    if (const auto covering = authorizedBookmarkURLForURL(url))
        platform::stop_accessing_security_scoped_resource(*covering);
}

bool QKSandboxFileAuthenticator::path_isParentOrIsPathOfTarget(const QString& path,
                                                               const QString& target) {
    // Whole components are compared, not a text prefix: "/a/b" covers itself and "/a/b/c" but not
    // "/a/bc". The size test also keeps child.at(i) in range.
    const QStringList parent = NSURL::pathComponents(path);
    const QStringList child = NSURL::pathComponents(target);
    if (parent.size() > child.size())
        return false;
    for (qsizetype i = 0; i < parent.size(); ++i) {
        if (parent.at(i) != child.at(i))
            return false;
    }
    return true;
}

QUrl QKSandboxFileAuthenticator::commonParentURLForURLs(const QList<QUrl>& urls) {
    if (urls.isEmpty())
        throw std::logic_error("Can't find parent of empty URLs list");
    const QUrl root = NSURL::rootFileURL();
    QUrl candidate = urls.first();
    for (const QUrl& url : urls) {
        // The candidate moves only upward, so URLs handled earlier stay below it. With "/a/b/c"
        // and "/a/d/e" the second URL pushes it up to "/a". The root test ends the climb when
        // nothing lower matches.
        while (!NSURL::isFileURLAndSubpathOfFileURL(url, candidate) && path_form(candidate) != root)
            candidate = parent_url(candidate);
    }
    return candidate;
}

void QKSandboxFileAuthenticator::authorizeItemsAtURLs(const QList<QUrl>& urls,
                                                      const QString& message, QWidget* window,
                                                      CompletionHandler completionHandler) {
    Q_UNUSED(message);
    authorizeItemsAtURLs(urls, window, false, std::move(completionHandler));
}

void QKSandboxFileAuthenticator::authorizeItemsAtURLs_message_window_completionHandlerWithSingleURL(
    const QList<QUrl>& urls, const QString& message, QWidget* window,
    SingleURLCompletionHandler completionHandlerWithSingleURL) {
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
    // Without a sandbox there is nothing to ask, so the root stands for full access. The handler
    // runs at once on the caller's thread here, unlike in finishRequest.
    if (!inSandbox()) {
        if (completionHandler)
            completionHandler(true, QList<QUrl>{NSURL::rootFileURL()});
        return;
    }
    QList<QUrl> folders;
    for (const QUrl& url : urls) {
        // Each URL is reduced by itself, so unrelated items are not merged into one distant
        // ancestor; equal folders are kept once, so the user is not asked twice.
        const QUrl folder = commonParentURLForURLs({url});
        bool known = false;
        for (const QUrl& f : std::as_const(folders))
            known = known || f == folder;
        if (!known)
            folders.append(folder);
    }
    platform::run_on_main_thread(
        [this, window, folders, handler = std::move(completionHandler)]() mutable {
            // A new request overwrites these fields, so one request has to end before the next
            // begins. They are set first because authorizeNextURL and its panel read them.
            setMainWindow(window);
            setAuthorizedHandler(std::move(handler));
            setCurrentAuthorizedURLs({});
            authorizeNextURL(folders);
        },
        true);
}

void QKSandboxFileAuthenticator::finishRequest(bool granted, std::optional<QList<QUrl>> urls) {
    CompletionHandler handler = authorizedHandler();
    if (!handler)
        return;
    // The handler runs on another thread with the mutex released, so it may call back into this
    // object but has to reach widgets through the main thread.
    runInBackground([handler, granted, urls] { handler(granted, urls); });
}

void QKSandboxFileAuthenticator::authorizeNextURL(QList<QUrl> remaining) {
    // Takes folders from the end. With "/a" and "/b" waiting and "/b" authorized, "/b" is dropped,
    // its covering entry joins the result, and a panel opens for "/a". An empty list counts as
    // granted.
    while (true) {
        if (remaining.isEmpty()) {
            finishRequest(true, currentAuthorizedURLs());
            return;
        }
        const QUrl folder = remaining.last();
        if (!isAuthorizedURL(folder))
            break;
        if (const auto covering = authorizedBookmarkURLForURL(folder)) {
            QList<QUrl> current = currentAuthorizedURLs();
            if (!current.contains(*covering)) {
                current.append(*covering);
                setCurrentAuthorizedURLs(current);
            }
        }
        remaining.removeAll(folder);
    }
    const QUrl folder = remaining.last();
    // Has to precede the panel: shouldEnableURL checks the choice against this value and refuses
    // everything while it is unset.
    setURLToAuthorize(folder);
    QFileDialog* panel = openPanelAtDirectoryURL(folder);
    if (delegate_)
        delegate_->willRequestAuthorizationOfURL(*this, folder, *panel);
    beginPanelAsSheet(
        panel, mainWindow(), [this, folder, remaining](std::optional<QUrl> chosen) mutable {
            // One cancelled panel ends the whole request. Folders granted earlier stay stored, but
            // the handler gets no list of them.
            if (!chosen) {
                finishRequest(false, std::nullopt);
                return;
            }
            // The user may pick a folder above the one asked for; waiting folders that it covers
            // are then skipped without a panel.
            addAuthorizedURL(*chosen);
            setURLToAuthorize(std::nullopt);
            QList<QUrl> current = currentAuthorizedURLs();
            current.append(*chosen);
            setCurrentAuthorizedURLs(current);
            remaining.removeAll(folder);
            // Queued so that this panel's finished signal has returned before the next panel
            // opens. The call captures this, so the object has to be alive when it runs.
            QMetaObject::invokeMethod(
                qApp, [this, remaining] { authorizeNextURL(remaining); }, Qt::QueuedConnection);
        });
}

void QKSandboxFileAuthenticator::beginPanelAsSheet(QFileDialog* panel, QWidget* window,
                                                   std::function<void(std::optional<QUrl>)> done) {
    // The flags are passed along because setParent without them clears the window flags and would
    // embed the panel in the window as an ordinary child.
    if (window)
        panel->setParent(window, panel->windowFlags() | Qt::Sheet);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // finished arrives for acceptance and cancelling alike, so done runs either way. The panel is
    // still emitting the signal here, so deleteLater puts off its destruction until control is
    // back in the event loop.
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        std::optional<QUrl> chosen;
        if (result == QDialog::Accepted && !panel->selectedUrls().isEmpty())
            chosen = panel->selectedUrls().first();
        panel->deleteLater();
        done(chosen);
    });
    panel->open();
}

// Nothing joins this thread, so fn has to own what it uses; an exception that leaves it ends the
// program.
void QKSandboxFileAuthenticator::runInBackground(std::function<void()> fn) {
    std::thread(std::move(fn)).detach();
}

// The panel has no parent, so the caller owns it: beginPanelAsSheet deletes it after the answer,
// and openDialogToAuthorizeURL holds it in a unique_ptr.
QFileDialog* QKSandboxFileAuthenticator::openPanelAtDirectoryURL(const QUrl& url) {
    auto* panel = new AuthorizationPanel(*this, nullptr);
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
    if (!wanted)
        return false;
    // For a wanted "/a/b", that folder and "/a" above it pass; "/a/b/c" does not, as it would not
    // cover what was asked for.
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
            label->setGeometry(20, 0, 760, 50);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
                grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
            accessory->setObjectName(QStringLiteral("QKAccessoryView"));
        },
        true);
}

// Blocks until the panel is answered and returns the choice without storing it; the caller has to
// pass it to addAuthorizedURL for it to last.
std::optional<QUrl> QKSandboxFileAuthenticator::openDialogToAuthorizeURL(const QUrl& url,
                                                                         const QString& title) {
    setURLToAuthorize(url);
    std::unique_ptr<QFileDialog> panel(openPanelAtDirectoryURL(url));
    panel->setWindowTitle(title);
    panel->setLabelText(QFileDialog::Accept, title);
    if (panel->exec() != QDialog::Accepted || panel->selectedUrls().isEmpty())
        return std::nullopt;
    return panel->selectedUrls().first();
}

void QKSandboxFileAuthenticator::authorizeAll(QWidget* window) {
    if (defaults_.bool_for_key(VTAuthorizeAllAlertSuppressKey) || !inSandbox() ||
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
    // The message box takes ownership of the check box, so suppress stays valid until alert is
    // destroyed.
    alert.setCheckBox(suppress);
    if (delegate_)
        delegate_->willPromptWhetherToAuthorizeAllWithAlert(*this, alert);
    const int code = NSAlert::runModalSheetForWindow(alert, window);
    if (code == NSAlert::NSAlertFirstButtonReturn)
        authorizeItemsAtURLs({NSURL::rootFileURL()}, window, true,
                             [](bool, std::optional<QList<QUrl>>) {});
    // Read after either answer, so ticking the box counts with "Authorize Later" too.
    if (suppress->isChecked())
        defaults_.set_bool(VTAuthorizeAllAlertSuppressKey, true);
}

// Agreement returns the URL but grants nothing yet; the caller still has to request access.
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
    if (NSAlert::runModalSheetForWindow(alert, window) == NSAlert::NSAlertFirstButtonReturn)
        return url;
    return std::nullopt;
}

std::optional<QUrl> QKSandboxFileAuthenticator::URLToAuthorize() const {
    std::lock_guard lock(mutex_);
    return url_to_authorize_;
}

void QKSandboxFileAuthenticator::setURLToAuthorize(const std::optional<QUrl>& url) {
    std::lock_guard lock(mutex_);
    url_to_authorize_ = url;
}

QList<QUrl> QKSandboxFileAuthenticator::currentAuthorizedURLs() const {
    std::lock_guard lock(mutex_);
    return current_authorized_urls_;
}

void QKSandboxFileAuthenticator::setCurrentAuthorizedURLs(const QList<QUrl>& urls) {
    std::lock_guard lock(mutex_);
    current_authorized_urls_ = urls;
}

QKSandboxFileAuthenticator::CompletionHandler
QKSandboxFileAuthenticator::authorizedHandler() const {
    // Returns a copy, so the caller can run the handler after the lock is released.
    std::lock_guard lock(mutex_);
    return authorized_handler_;
}

void QKSandboxFileAuthenticator::setAuthorizedHandler(CompletionHandler handler) {
    std::lock_guard lock(mutex_);
    authorized_handler_ = std::move(handler);
}
