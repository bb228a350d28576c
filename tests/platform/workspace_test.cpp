// Showing items in the file manager: the file manager is asked on the bus and handed the token
// that lets its window come forward; only when that call fails (no file manager, an error, one
// that quits without answering) does the folder of the first item open with the desktop's
// default application, and the caller learns whether anything was shown. A slow file manager is
// waited for: opening the folder as well would show a second window with nothing selected.
#include "platform/workspace.h"
#include "support/test_env.h"
#include "support/url_catcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class ShowingItems : public ::testing::Test {
protected:
    // A bus name nobody owns stands for a desktop without a file manager (and keeps a real one
    // from opening on the machine that runs the tests).
    void SetUp() override {
        platform::Workspace::set_file_manager_service_for_testing(
            QStringLiteral("org.vantler.NoFileManagerHere"));
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        platform::Workspace::set_file_manager_service_for_testing(QString());
    }
    std::optional<bool> show(const QList<QUrl>& items) {
        std::optional<bool> shown;
        platform::Workspace::activate_file_viewer_selecting(items, [&](bool s) { shown = s; });
        test_env::spin_until([&] { return shown.has_value(); }, 10000);
        return shown;
    }
    QTemporaryDir dir_;
};

TEST_F(ShowingItems, WithoutAFileManagerTheFolderOfTheFirstItemOpens) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QList<QUrl> items{QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a.txt"))),
                            QUrl::fromLocalFile(QStringLiteral("/elsewhere/b.txt"))};
    EXPECT_EQ(show(items), std::optional<bool>(true));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(dir_.path())});
}

TEST_F(ShowingItems, WhenNeitherAFileManagerNorAnApplicationAnswersTheCallerIsTold) {
    // The test platform opens nothing by itself.
    EXPECT_EQ(show({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a.txt")))}),
              std::optional<bool>(false));
    EXPECT_EQ(show({}), std::optional<bool>(true)) << "nothing to show is not a failure";
}

// On X11 the token is a startup ID carrying the time of the last input event, which the window
// manager weighs against focus stealing; elsewhere there is none to give.
TEST(ActivationToken, IsAStartupIdWithTheUserTimeOnX11AndNoneElsewhere) {
    using platform::Workspace;
    EXPECT_EQ(Workspace::activation_token_for(QStringLiteral("xcb"), 42, 1700000000123, 98765),
              QStringLiteral("vantler-42-1700000000123_TIME98765"));
    EXPECT_EQ(Workspace::activation_token_for(QStringLiteral("xcb"), 42, 5, 0),
              QStringLiteral("vantler-42-5"))
        << "without an input event seen, no time";
    for (const char* platform : {"wayland", "offscreen", ""})
        EXPECT_TRUE(
            Workspace::activation_token_for(QLatin1String(platform), 42, 5, 98765).isEmpty())
            << platform;
}

// A session bus of the test's own (dbus-daemon), and on it a file manager that answers as the
// test says: at once, when the test lets it, with an error, or never (it quits).
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:dir=") + dir_.path()});
        if (!daemon_.waitForStarted(10000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!daemon_.canReadLine() && waited.elapsed() < 10000)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

enum class Answer { at_once, when_let, error, quits };

class FakeFileManager : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "org.vantler.test.FileManager1";
    static constexpr const char* kConnection = "vantler-fake-file-manager";

    FakeFileManager(const QString& address, Answer answer) : answer_(answer) {
        bus_ = QDBusConnection::connectToBus(address, QLatin1String(kConnection));
        registered_ =
            bus_.isConnected() &&
            bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this) &&
            bus_.registerService(QLatin1String(kService));
    }
    ~FakeFileManager() override {
        if (bus_.isConnected())
            bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
    }
    bool registered() const { return registered_; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        calls.append(message.arguments());
        switch (answer_) {
        case Answer::at_once:
            connection.send(message.createReply());
            break;
        case Answer::when_let:
        case Answer::quits:
            held_ = message;
            break;
        case Answer::error:
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                         QStringLiteral("cannot show these")));
            break;
        }
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    void answer_now() { bus_.send(held_->createReply()); }
    // Leaves the bus without answering what it holds.
    void quit() {
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
    }
    bool holding() const { return held_.has_value(); }

    QList<QVariantList> calls;

private:
    Answer answer_;
    QDBusConnection bus_{QString()};
    bool registered_ = false;
    std::optional<QDBusMessage> held_;
};

class ShowingItemsOnABus : public ShowingItems {
protected:
    void SetUp() override {
        if (bus_.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon to run a private session bus (package dbus)";
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher_, "open");
        platform::Workspace::set_file_manager_service_for_testing(
            QLatin1String(FakeFileManager::kService), bus_.address());
    }
    void ask(const QList<QUrl>& items) {
        platform::Workspace::activate_file_viewer_selecting(items, [this](bool s) { shown_ = s; });
    }
    PrivateBus bus_;
    UrlCatcher catcher_;
    std::optional<bool> shown_;
    const QUrl item_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a b.txt")));
};

TEST_F(ShowingItemsOnABus, TheFileManagerIsHandedTheItemsAndTheActivationToken) {
    FakeFileManager manager(bus_.address(), Answer::at_once);
    ASSERT_TRUE(manager.registered());
    ask({item_, QUrl::fromLocalFile(QStringLiteral("/elsewhere/b.txt"))});
    ASSERT_TRUE(test_env::spin_until([&] { return shown_.has_value(); }, 10000));
    EXPECT_EQ(shown_, std::optional<bool>(true));
    ASSERT_EQ(manager.calls.size(), 1);
    EXPECT_EQ(manager.calls[0].value(0).toStringList(),
              (QStringList{QString::fromUtf8(item_.toEncoded()),
                           QStringLiteral("file:///elsewhere/b.txt")}));
    EXPECT_EQ(manager.calls[0].value(1).toString(), platform::Workspace::activation_token());
    EXPECT_TRUE(catcher_.opened.isEmpty()) << "the file manager showed them: no folder opens";
}

// Longer than any wait a fallback was ever given: a file manager that starts slowly is no
// missing one.
TEST_F(ShowingItemsOnABus, ASlowFileManagerIsWaitedForAndTheFolderNeverOpensBesideIt) {
    FakeFileManager manager(bus_.address(), Answer::when_let);
    ASSERT_TRUE(manager.registered());
    ask({item_});
    ASSERT_TRUE(test_env::spin_until([&] { return manager.holding(); }, 10000));
    test_env::spin_until([] { return false; }, 7000);
    EXPECT_FALSE(shown_.has_value()) << "still waiting";
    EXPECT_TRUE(catcher_.opened.isEmpty());
    manager.answer_now();
    ASSERT_TRUE(test_env::spin_until([&] { return shown_.has_value(); }, 10000));
    EXPECT_EQ(shown_, std::optional<bool>(true));
    EXPECT_TRUE(catcher_.opened.isEmpty());
}

TEST_F(ShowingItemsOnABus, WhenTheCallFailsTheFolderOpensInstead) {
    for (const Answer answer : {Answer::error, Answer::quits}) {
        SCOPED_TRACE(answer == Answer::error ? "an error" : "quits without an answer");
        catcher_.opened.clear();
        shown_.reset();
        FakeFileManager manager(bus_.address(), answer);
        ASSERT_TRUE(manager.registered());
        ask({item_});
        if (answer == Answer::quits) {
            ASSERT_TRUE(test_env::spin_until([&] { return manager.holding(); }, 10000));
            manager.quit();
        }
        ASSERT_TRUE(test_env::spin_until([&] { return shown_.has_value(); }, 10000));
        EXPECT_EQ(manager.calls.size(), 1);
        EXPECT_EQ(shown_, std::optional<bool>(true));
        EXPECT_EQ(catcher_.opened, QList<QUrl>{QUrl::fromLocalFile(dir_.path())});
    }
    // And with no file manager on the bus at all.
    catcher_.opened.clear();
    shown_.reset();
    ask({item_});
    ASSERT_TRUE(test_env::spin_until([&] { return shown_.has_value(); }, 10000));
    EXPECT_EQ(catcher_.opened, QList<QUrl>{QUrl::fromLocalFile(dir_.path())});
}

} // namespace
