// The folder authoriser's requests: granted at once outside a sandbox; inside one, the panels
// asked for, their answers, and the authorise-all alert.
#include "qk_sandbox_file_authenticator.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "Foundation/ns_url_additions.h"
#include "Frameworks/Toolkit/QKToolkit/Source/authoriser_fixture.h"
#include "support/test_env.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>

namespace {

// Outside a sandbox the answer doesn't depend on the request: an empty list and a list of two
// files both yield just the root folder. The handler runs before the call returns, and nothing is
// stored.
TEST_F(Authoriser, OutsideTheSandboxEveryRequestIsGrantedAtOnceWithTheRoot) {
    QKSandboxFileAuthenticator authoriser(defaults_.get());
    for (const QList<QUrl>& request : {QList<QUrl>{}, QList<QUrl>{url(p("a/f")), url(p("x/g"))}}) {
        int calls = 0;
        authoriser.authorizeItemsAtURLs(request, QStringLiteral("ignored"), nullptr,
                                        [&](bool granted, std::optional<QList<QUrl>> urls) {
                                            ++calls;
                                            EXPECT_TRUE(granted);
                                            ASSERT_TRUE(urls);
                                            EXPECT_EQ(*urls, QList<QUrl>{NSURL::rootFileURL()});
                                        });
        EXPECT_EQ(calls, 1); // before the request returned
    }
    std::optional<QUrl> single;
    authoriser.authorizeItemsAtURLs_message_window_completionHandlerWithSingleURL(
        {url(p("a/f"))}, QString(), nullptr, [&](bool granted, std::optional<QUrl> u) {
            EXPECT_TRUE(granted);
            single = u;
        });
    // The variant for a single URL gives the same root, as one value instead of a list.
    EXPECT_EQ(single, NSURL::rootFileURL());
    EXPECT_FALSE(authoriser.hasAuthorizedURLs());
    EXPECT_TRUE(stored().isEmpty());
}

// An authoriser that believes it is sandboxed and answers its panels from a script.
class ScriptedAuthoriser : public QKSandboxFileAuthenticator {
public:
    using QKSandboxFileAuthenticator::QKSandboxFileAuthenticator;
    // Forces the sandboxed path wherever the tests run.
    bool inSandbox() const override { return true; }

    // One answer per panel, taken from the front. An empty optional stands for Cancel, and so does
    // a script that has run out.
    std::deque<std::optional<QUrl>> answers;
    // The folders that panels were opened for, in order. An empty list proves that no panel was
    // needed.
    QList<QUrl> asked;

protected:
    void beginPanelAsSheet(QFileDialog* panel, QWidget*,
                           std::function<void(std::optional<QUrl>)> done) override {
        // Read now, while the request for this folder is current; the answer arrives later.
        asked.append(URLToAuthorize().value_or(QUrl()));
        // The panel is never shown, and this override disposes of it, since the callback receives
        // only the chosen URL.
        delete panel;
        std::optional<QUrl> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // Answers from the event loop, as a real sheet would, not from inside this call. The
        // callback and answer are captured by value because the locals are gone by then.
        QTimer::singleShot(0, qApp, [done, answer] { done(answer); });
    }
};

// Filled in by the completion handler through a reference, so it must live until that handler has
// run.
struct Outcome {
    std::atomic<int> calls{0};
    bool granted = false;
    std::optional<QList<QUrl>> urls;
};

// Sends one request and waits up to five seconds for its handler. The count is raised last, so the
// other two fields are set once the wait ends. Events are then run once more to catch a handler
// called twice.
void request(ScriptedAuthoriser& a, const QList<QUrl>& files, Outcome& outcome) {
    a.authorizeItemsAtURLs(files, QString(), nullptr,
                           [&outcome](bool granted, std::optional<QList<QUrl>> urls) {
                               outcome.granted = granted;
                               outcome.urls = urls;
                               outcome.calls.fetch_add(1);
                           });
    ASSERT_TRUE(test_env::spin_until([&] { return outcome.calls.load() > 0; }, 5000));
    test_env::spin_events();
    EXPECT_EQ(outcome.calls.load(), 1);
}

// The files lie in a and a/b. The deeper a/b is asked for first, and the user picks a, which
// covers both, so the second panel falls away. The result and the store then hold a once.
TEST_F(Authoriser, SandboxedFlowAsksDeepestFolderFirstAndReusesAnswers) {
    ScriptedAuthoriser a(defaults_.get());
    a.answers = {url(p("a"))};
    Outcome outcome;
    request(a, {url(p("a/f1")), url(p("a/b/f2"))}, outcome);
    EXPECT_EQ(a.asked, QList<QUrl>{url(p("a/b"))}); // /a needed no panel after /a was chosen
    EXPECT_TRUE(outcome.granted);
    EXPECT_EQ(outcome.urls, QList<QUrl>{url(p("a"))});
    EXPECT_EQ(stored().size(), 1);

    // Everything covered now: no panel, each covering folder once.
    a.asked.clear();
    Outcome again;
    // Both a/b/c and a/bc lie under the stored a, so the request is granted without a panel and a
    // is listed once, not once per file.
    request(a, {url(p("a/b/c/f")), url(p("a/bc/g"))}, again);
    EXPECT_TRUE(a.asked.isEmpty());
    EXPECT_EQ(again.urls, QList<QUrl>{url(p("a"))});
}

TEST_F(Authoriser, SandboxedFlowOnePanelForOneFolderAndCancelKeepsEarlierChoices) {
    ScriptedAuthoriser a(defaults_.get());
    a.answers = {url(p("x"))};
    Outcome one;
    // Two files in the same folder x need only one panel.
    request(a, {url(p("x/f1")), url(p("x/f2"))}, one);
    EXPECT_EQ(a.asked.size(), 1);

    a.asked.clear();
    // The deeper a/b/c is asked for first although its file comes second in the request. It is
    // granted, then the panel for a/bc is cancelled.
    a.answers = {url(p("a/b/c")), std::nullopt};
    Outcome cancelled;
    request(a, {url(p("a/bc/f")), url(p("a/b/c/g"))}, cancelled);
    EXPECT_EQ(a.asked, (QList<QUrl>{url(p("a/b/c")), url(p("a/bc"))}));
    // One cancel refuses the whole request and no URLs are handed back, but the folder granted
    // before it stays authorised. The store then holds x and a/b/c, hence the two entries.
    EXPECT_FALSE(cancelled.granted);
    EXPECT_FALSE(cancelled.urls.has_value());
    EXPECT_TRUE(a.isAuthorizedURL(url(p("a/b/c"))));
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(Authoriser, PanelAllowsOnlyTheFolderOrItsAncestors) {
    QKSandboxFileAuthenticator a(defaults_.get());
    // With no folder to authorise set yet, nothing can be chosen.
    EXPECT_FALSE(a.shouldEnableURL(url(p("a"))));
    a.setURLToAuthorize(url(p("a/b")));
    EXPECT_TRUE(a.shouldEnableURL(url(p("a/b"))));
    EXPECT_TRUE(a.shouldEnableURL(url(p("a"))));
    EXPECT_TRUE(a.shouldEnableURL(NSURL::rootFileURL()));
    // A folder inside a/b is refused because choosing it would not cover a/b itself. The sibling
    // a/bc and the unrelated x are refused for the same reason.
    EXPECT_FALSE(a.shouldEnableURL(url(p("a/b/c"))));
    EXPECT_FALSE(a.shouldEnableURL(url(p("x"))));
    EXPECT_FALSE(a.shouldEnableURL(url(p("a/bc"))));

    // The caller owns the returned panel, so the test holds it in a smart pointer.
    std::unique_ptr<QFileDialog> panel(a.openPanelAtDirectoryURL(url(p("a/b"))));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Authorize"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    a.addAccessoryViewForOpenPanel(*panel, QStringLiteral("Why we ask"));
    auto* accessory = panel->findChild<QWidget*>(QStringLiteral("QKAccessoryView"));
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->findChild<QLabel*>()->text(), QStringLiteral("Why we ask"));
}

TEST_F(Authoriser, AuthoriseAllAlertOnlyInTheSandboxAndUntilSuppressed) {
    QKSandboxFileAuthenticator outside(defaults_.get());
    outside.authorizeAll(nullptr); // returns at once: nothing to answer
    EXPECT_FALSE(defaults_->bool_for_key(VTAuthorizeAllAlertSuppressKey));

    ScriptedAuthoriser a(defaults_.get());
    int shown = 0;
    // Must be called before authorizeAll, which blocks until its alert is answered: the queued
    // timer then fires within the alert's own loop. It captures tick by value because this lambda
    // has returned by then.
    auto answer_later = [&](bool tick) {
        QTimer::singleShot(0, qApp, [&shown, tick] {
            QMessageBox* box = nullptr;
            // The timer may fire before the alert is on screen, so this waits for a visible box.
            // If none turns up, the count stays put and the test fails.
            test_env::spin_until([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                        box = b;
                return box != nullptr;
            });
            if (!box)
                return;
            ++shown;
            if (tick)
                box->checkBox()->setChecked(true);
            for (QAbstractButton* b : box->buttons()) {
                // Picks the button by its index in the alert, so the test doesn't depend on the
                // label text.
                if (NSAlert::indexOfButton(*box, b) == 1) // "Authorize Later"
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
    };
    answer_later(false);
    a.authorizeAll(nullptr);
    // The first alert was left unticked, so a second one appears. Ticking the box this time sets
    // the suppress key, and the third call shows nothing, leaving the count at 2.
    answer_later(true);
    a.authorizeAll(nullptr);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(defaults_->bool_for_key(VTAuthorizeAllAlertSuppressKey));
    a.authorizeAll(nullptr); // suppressed now: shows nothing
    EXPECT_EQ(shown, 2);
}

} // namespace
