/*
 * Checks the application helper's menus, update feed and feedback mail, the text file viewer,
 * hyperlinks and the offer to add a desktop entry. URLs that would start a browser or mail program
 * go through QDesktopServices to a catcher, whose list the tests then read. Windows and alerts
 * delete themselves, so the tests hold them in QPointers and run events until these turn null. The
 * user defaults are shared by all tests, so each one that needs the suppress key in a certain
 * state sets it first and removes it afterwards.
 */
#include "qk_application_helper.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "AppKit/ns_attributed_string_hyperlink.h"
#include "platform/user_defaults.h"
#include "qk_app_info.h"
#include "qk_desktop_entry_offer.h"
#include "qk_text_file_viewer.h"
#include "qk_updater.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Receives the URLs the helper opens, so that no browser or mail program starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, "open", so it has to remain a slot with that name.
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

class HelperTest : public ::testing::Test {
protected:
    // Each test has its own fixture and so an empty catcher, which is why the tests can expect
    // exactly one opened URL.
    void SetUp() override {
        for (const char* scheme : {"mailto", "https", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "open");
        // The desktop offer is tried on its own below.
        platform::UserDefaults::standard().set_bool(QKDesktopEntryOffer::SuppressKey, true);
    }
    void TearDown() override {
        for (const char* scheme : {"mailto", "https", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The key is removed again because the defaults outlive the fixture, and the desktop entry
        // tests need the offer to be possible.
        platform::UserDefaults::standard().remove_object(QKDesktopEntryOffer::SuppressKey);
    }
    UrlCatcher catcher_;
};

// Separators appear as "-", so one list comparison checks the items, their order and the grouping.
QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(HelperTest, StartupAddsUpdateItemAndHelpItems) {
    // The bar has the application menu first and a Help menu last, each with items of its own, so
    // the test shows where the new items go among existing ones.
    QMenuBar bar;
    QMenu* app = bar.addMenu(QStringLiteral("Vantler"));
    app->addAction(QStringLiteral("About Vantler"));
    app->addSeparator();
    app->addAction(QStringLiteral("Preferences\u2026"));
    app->addSeparator();
    app->addAction(QStringLiteral("Quit Vantler"));
    bar.addMenu(QStringLiteral("File"));
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Vantler Help"));

    QKApplicationHelper& helper = QKApplicationHelper::sharedApplicationHelper();
    EXPECT_EQ(&helper, &QKApplicationHelper::sharedApplicationHelper());
    helper.startup(&bar);
    EXPECT_EQ(helper.helpMenu(), help);
    // The update item lands directly after Preferences. Two separators follow: one comes with the
    // item, the other already stood before Quit.
    EXPECT_EQ(
        titles(app),
        (QStringList{QStringLiteral("About Vantler"), QStringLiteral("-"),
                     QStringLiteral("Preferences\u2026"), QStringLiteral("Check for Updates\u2026"),
                     QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Quit Vantler")}));
    EXPECT_EQ(titles(help),
              (QStringList{QStringLiteral("Vantler Help"), QStringLiteral("-"),
                           QStringLiteral("License Agreement"), QStringLiteral("Acknowledgments"),
                           QStringLiteral("-"), QStringLiteral("Follow us on Twitter"),
                           QStringLiteral("Send Email\u2026")}));
    // The loop includes the separators, so validation must accept each action in the menu and not
    // only the ones with a title.
    for (QAction* a : help->actions()) {
        EXPECT_TRUE(a->shortcut().isEmpty());
        EXPECT_TRUE(helper.validateMenuItem(a));
    }

    // The maker's page opens in the browser.
    help->actions().at(5)->trigger();
    // Separators count as actions, so index 5 is the Twitter item: Help, separator, License,
    // Acknowledgments, separator, Twitter.
    ASSERT_EQ(catcher_.opened.size(), 1);
    EXPECT_EQ(catcher_.opened.first(), QUrl(QKTwitterPageURL));
    // Lets queued events run while the menu bar, a local object, still exists.
    test_env::spin_events();
}

TEST_F(HelperTest, UpdaterPointsAtTheFeed) {
    // The result is not used; the call makes sure the shared helper exists before the updater's
    // feed is read.
    QKApplicationHelper::sharedApplicationHelper();
    const QUrl feed = QKUpdater::sharedUpdater().feedURL();
    EXPECT_TRUE(feed.toString().startsWith(QKAppInfo::sharedInfo().baseURL() +
                                           QStringLiteral("/updates.php?")));
    // The mode is read through the parsed query, so its place among the parameters does not
    // matter.
    EXPECT_EQ(QUrlQuery(feed).queryItemValue(QStringLiteral("mode")), QKUpdaterModeWord);
}

TEST_F(HelperTest, FeedbackMailNamesVersionBuildAndSystem) {
    QKApplicationHelper& helper = QKApplicationHelper::sharedApplicationHelper();
    helper.sendEmail();
    ASSERT_EQ(catcher_.opened.size(), 1);
    const QUrl mail = catcher_.opened.first();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QKSupportEmailAddress);
    const QUrlQuery query(mail);
    const QKAppInfo& info = QKAppInfo::sharedInfo();
    // Subject and body are compared fully decoded, with real spaces and line breaks.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              info.name() + QStringLiteral(" feedback"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(QStringLiteral("I'm running ") + info.name() +
                                QStringLiteral(" version ")));
    EXPECT_TRUE(body.contains(QStringLiteral("(%1)").arg(info.build())));
    EXPECT_TRUE(body.contains(QSysInfo::prettyProductName()));
    EXPECT_TRUE(body.endsWith(QStringLiteral(" and would like to report:\n\n")));
    // The encoded form matters as well, since that is what a mail program receives: spaces must be
    // %20, because a plus sign in a mailto URL stays a plus, and line breaks must be %0A.
    const QByteArray encoded = mail.toEncoded();
    EXPECT_TRUE(encoded.contains("I'm%20running%20"));
    EXPECT_TRUE(encoded.contains("report:%0A%0A"));
}

TEST(TextFileViewer, ShowsTheFileReadOnlyAndClosesItself) {
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("License.html"));
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><h1>Terms</h1><p>Use it well.</p></body></html>");
    // Closing flushes the text to disk before the viewer opens the same file.
    f.close();

    QPointer<QWidget> first = QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(
        html, QStringLiteral("License Agreement"));
    // A second call for the same file must open another window instead of reusing the first.
    QPointer<QWidget> second =
        QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(html, QStringLiteral("Again"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("License Agreement"));
    EXPECT_EQ(first->size(), QSize(560, 400));
    auto* view = first->findChild<QTextBrowser*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Use it well.")));
    // The text is visible but its tags are not, so the file was rendered as HTML and not shown as
    // source.
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("<p>")));
    // The margins are 20 pixels: 20 + 520 + 20 fills the width of 560. The view ends at 20 + 320 =
    // 340, which leaves 60 of the 400 pixels below it.
    EXPECT_EQ(view->geometry(), QRect(20, 20, 520, 320));
    auto* close = first->findChild<QPushButton*>(QStringLiteral("QKTextFileViewerClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(close->isDefault());
    QTest::mouseClick(close, Qt::LeftButton);
    // The window is destroyed only after events have run, so the test waits for its pointer to
    // turn null. The other window must survive this.
    EXPECT_TRUE(test_env::spin_until([&] { return first.isNull(); }, 2000));
    EXPECT_FALSE(second.isNull());
    second->close();
    EXPECT_TRUE(test_env::spin_until([&] { return second.isNull(); }, 2000));
}

TEST(TextFileViewer, PlainTextRtfAndMissingFiles) {
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("Acknowledgements.txt"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The angle brackets and the ampersand must come out unchanged, which fails if a text file is
    // read as markup.
    f.write("Thanks to <everyone> & all.");
    f.close();
    QPointer<QWidget> w = QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(
        txt, QStringLiteral("Acknowledgments"));
    EXPECT_EQ(w->findChild<QTextBrowser*>()->toPlainText(),
              QStringLiteral("Thanks to <everyone> & all."));
    w->close();

    const QString rtf = dir.filePath(QStringLiteral("notes.rtf"));
    QFile r(rtf);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    // The font table and control words must not reach the text. The blank after \b only ends the
    // control word, so the one space in "Hello world" is the one typed after Hello.
    r.write("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\pard Hello \\b world\\b0\\par}");
    r.close();
    w = QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(rtf, QStringLiteral("RTF"));
    const QString shown = w->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Hello world"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\\')));
    w->close();

    // A missing file still opens a window, and its text names the file, so the user sees what
    // could not be shown.
    w = QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(
        dir.filePath(QStringLiteral("gone.txt")), QStringLiteral("x"));
    EXPECT_TRUE(w->findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("gone.txt")));
    w->close();
    test_env::spin_events();
}

// The URL and the text are both escaped for HTML: & in the address becomes &amp; inside the
// attribute, and the brackets around "it" become entities, so neither can break the link's markup.
TEST(Hyperlink, LinkTextIsEscapedAndPointsAtTheUrl) {
    const QString html = NSAttributedString::hyperlinkFromString(
        QStringLiteral("rating <it>!"), QUrl(QStringLiteral("https://example.org/a?b=1&c=2")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.org/a?b=1&amp;c=2\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("rating &lt;it&gt;!")));
    EXPECT_TRUE(html.contains(QStringLiteral("underline")));
    EXPECT_TRUE(html.contains(QStringLiteral("11pt")));
    // The label has no parent here, so the caller owns it and must delete it.
    std::unique_ptr<QLabel> label(NSAttributedString::hyperlinkLabel(
        QStringLiteral("rating it!"), QUrl(QStringLiteral("https://example.org"))));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->openExternalLinks());
}

TEST(DesktopEntry, EntryTextQuotesTheExecutableAndNamesTheIcon) {
    const QString text = QKDesktopEntryOffer::desktopEntryText(
        QStringLiteral("/opt/my apps/Van$ler\"x%"), QStringLiteral("/opt/my apps/v\\icon.svg"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Vantler\n")));
    // Two rules apply in turn. Inside the quotes $ and " need a backslash, and the entry format
    // then doubles each backslash, so $ ends up as \\$. A percent sign is doubled because a single
    // one starts a field code, as in the final %F, which must stay single.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my apps/Van\\\\$ler\\\\\"x%%\" %F\n")))
        << text.toStdString();
    // The icon path is a plain value and not a command, so it gets no quotes and only its
    // backslash is doubled.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=/opt/my apps/v\\\\icon.svg\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    // Without an icon file the entry keeps the icon's name in the desktop's theme.
    EXPECT_TRUE(QKDesktopEntryOffer::desktopEntryText(QStringLiteral("/x"), QString())
                    .contains(QStringLiteral("\nIcon=vantler\n")));
}

TEST(DesktopEntry, OfferWritesTheEntryOnceAndIsSuppressible) {
    auto& defaults = platform::UserDefaults::standard();
    // Both the key and an existing entry stop the offer, so both are cleared before shouldOffer()
    // is expected to be true.
    defaults.remove_object(QKDesktopEntryOffer::SuppressKey);
    const QString path = QKDesktopEntryOffer::desktopEntryPath();
    QFile::remove(path);
    EXPECT_TRUE(path.startsWith(test_env::home()));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/applications/vantler.desktop")));
    ASSERT_TRUE(QKDesktopEntryOffer::shouldOffer());

    // offer() returns while the alert is still open, so the test can press the buttons itself.
    QPointer<QMessageBox> alert = QKDesktopEntryOffer::offer();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    for (QAbstractButton* b : alert->buttons()) {
        // Index 0 is the button that accepts the offer and writes the entry.
        if (NSAlert::indexOfButton(*alert, b) == 0)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    test_env::spin_until([&] { return alert.isNull(); }, 2000);
    ASSERT_TRUE(QFile::exists(path));
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The path is searched for as it stands, so this holds only while the test program's path has
    // no character that the Exec line would escape.
    EXPECT_TRUE(
        entry.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
    // The entry itself ends the offer, not a stored flag: once the file is removed below, the
    // offer can be made again.
    EXPECT_FALSE(QKDesktopEntryOffer::shouldOffer());
    EXPECT_EQ(QKDesktopEntryOffer::offer(), nullptr);
    // An existing entry is never replaced.
    QString error;
    // An existing entry makes the write fail with a message, even for another executable.
    EXPECT_FALSE(QKDesktopEntryOffer::writeDesktopEntry(QStringLiteral("/other"), &error));
    EXPECT_FALSE(error.isEmpty());

    // "Not Now" with the box ticked: never asked again.
    QFile::remove(path);
    alert = QKDesktopEntryOffer::offer();
    ASSERT_TRUE(alert);
    alert->checkBox()->setChecked(true);
    for (QAbstractButton* b : alert->buttons()) {
        if (NSAlert::indexOfButton(*alert, b) == 1)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    test_env::spin_until([&] { return alert.isNull(); }, 2000);
    // Declining writes no entry. The ticked box sets the key, so the offer stays off although no
    // file exists.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(defaults.bool_for_key(QKDesktopEntryOffer::SuppressKey));
    EXPECT_FALSE(QKDesktopEntryOffer::shouldOffer());
    defaults.remove_object(QKDesktopEntryOffer::SuppressKey);
}

// Presses the button with index 1 and leaves the box unticked, so the key is not set and the offer
// can come again within the same test.
void click_not_now(QMessageBox* offer) {
    for (QAbstractButton* b : offer->buttons())
        if (NSAlert::indexOfButton(*offer, b) == 1)
            QTest::mouseClick(b, Qt::LeftButton);
}

// Finds a visible offer by its object name, so another message box on screen is not mistaken for
// it. Gives null when there is none.
QMessageBox* shown_offer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->objectName() == QLatin1String("QKDesktopEntryOffer") && box->isVisible())
            return box;
    return nullptr;
}

TEST(DesktopEntry, OfferWaitsUntilNoOtherAlertIsShown) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.remove_object(QKDesktopEntryOffer::SuppressKey);
    QFile::remove(QKDesktopEntryOffer::desktopEntryPath());
    ASSERT_TRUE(QKDesktopEntryOffer::shouldOffer());

    // Created on the heap because it deletes itself on closing; a local object would be destroyed
    // twice.
    auto* other = new QMessageBox(QMessageBox::Information, QStringLiteral("Other"),
                                  QStringLiteral("Shown at launch"));
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->setWindowModality(Qt::ApplicationModal);
    other->open();
    // The other alert has to be the active modal window before the offer is asked for, or the
    // offer could come at once.
    ASSERT_TRUE(test_env::spin_until([] { return QApplication::activeModalWidget(); }, 2000));

    QObject context;
    QKDesktopEntryOffer::offerWhenNoOtherAlertIsShown(&context);
    // Running out of time is the expected result. Three recheck intervals give the wait several
    // chances to look while the other alert is still open.
    EXPECT_FALSE(test_env::spin_until([] { return shown_offer() != nullptr; },
                                      3 * QKDesktopEntryOffer::kRecheckMs))
        << "the offer must not stack on the other alert";
    other->close();
    // Nothing asks for the offer again after the close: the wait that is already running must
    // notice it by itself.
    ASSERT_TRUE(test_env::spin_until([] { return shown_offer() != nullptr; }, 3000));
    QPointer<QMessageBox> offer = shown_offer();
    EXPECT_EQ(QApplication::activeModalWidget(), offer.data());
    click_not_now(offer);
    test_env::spin_until([&] { return offer.isNull(); }, 2000);

    // With no other alert the offer comes at once; a wait whose owner has gone never offers.
    QKDesktopEntryOffer::offerWhenNoOtherAlertIsShown(&context);
    // No events are run between the request and this lookup, so the offer must be shown within the
    // call.
    offer = shown_offer();
    ASSERT_TRUE(offer);
    {
        // The open offer is itself an alert, so this request has to wait, and its owner is
        // destroyed at the end of the scope while it does.
        QObject short_lived;
        QKDesktopEntryOffer::offerWhenNoOtherAlertIsShown(&short_lived);
    }
    click_not_now(offer);
    test_env::spin_until([&] { return offer.isNull(); }, 2000);
    // With the first offer gone nothing blocks a new one, so if the wait had outlived its owner,
    // an offer would appear within these three intervals.
    EXPECT_FALSE(test_env::spin_until([] { return shown_offer() != nullptr; },
                                      3 * QKDesktopEntryOffer::kRecheckMs));
    EXPECT_FALSE(QFile::exists(QKDesktopEntryOffer::desktopEntryPath()));
}

} // namespace

#include "qk_application_helper_test.moc"
