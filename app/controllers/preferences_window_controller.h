#pragma once
// The preferences window: the General, Statistics and Updates panes on the toolkit's tabbed
// preferences base. Besides registering the panes (and handing the Updates pane to the base,
// which binds it to the updater) it shows, chooses and reveals the rename log, fills the
// statistics and keeps them in step while the manual rename time is edited, opens the window
// straight on its Statistics pane for the toolbar, and shares the statistics in the browser.
#include "app/controllers/preferences_panes.h"
#include "app/lib/notifier_and_listener.h"
#include "qk_preferences_window_controller.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class PreferencesWindowController : public QKPreferencesWindowController,
                                    public NotifierAndListener {
    Q_OBJECT
public:
    // The share page: scheme and host, then "/tweet/" and the message.
    inline static const QString ShareBaseURL = QStringLiteral("https://www.vantler.app");
    inline static const QString ShareHandle = QStringLiteral("vantlerapp");
    inline static const QString ShareWebDomain = QStringLiteral("vantler.app");
    // The rating page of the store edition: this, then "/app-store-direct/vantler".
    inline static const QString RatingBaseURL = QStringLiteral("https://www.vantler.app");

    PreferencesWindowController();
    ~PreferencesWindowController() override;

    static PreferencesWindowController& sharedPrefsWindowController();

    // Shows the window on its General pane (from any pane it showed before), centred, with the
    // list-clearing check box focused.
    void showWindow(QObject* sender = nullptr) override;
    // The toolbar's Statistics item: the window as showWindow() leaves it, then a cross-fade to
    // the Statistics pane.
    void show_stats_details(QObject* sender = nullptr);
    // The General pane's path line: "Path: %@" with the log file's path. On the main thread;
    // callers elsewhere wait for it.
    void update_log_path();

    // The three panes, each made once on first request.
    GeneralPane* general_layout();
    StatisticsPane* statistics_layout();
    UpdatesPane* updates_layout();

    // The log file buttons of the General pane and the share button of the Statistics pane.
    void change_logger_path(QObject* sender = nullptr);
    void reveal_log_file(QObject* sender = nullptr);
    void tweet_stats(QObject* sender = nullptr);

    // "3h 7m": the hours and the minutes saved, in the user's number format.
    QString time_saved() const;
    // The share message for the current statistics, and its address.
    QString share_message() const;
    QUrl share_url() const;
    // `message` as the last path segment below `base` + "/tweet/": spaces become "+", every
    // other character but letters, digits and "-._~" is percent-encoded (UTF-8). No address
    // for a base that is not http or https.
    static QUrl share_address(const QString& base, const QString& message);

    // The desktop's side of the window's actions, for tests: the log file chooser (the proposed
    // name in, the chosen path or nothing out), the browser, the file manager and the alert.
    struct Desktop {
        std::function<QString(const QString& proposed_name)> choose_log_file;
        std::function<void(const QUrl&)> open_url;
        std::function<void(const QString& path)> reveal_file;
        std::function<void(const QString& message)> alert;
    };
    void set_desktop_for_testing(std::unique_ptr<Desktop> desktop) {
        desktop_ = std::move(desktop);
    }

protected:
    void windowDidLoad() override;
    void setupToolbar() override;
    // "General — Vantler Preferences": the pane, then whose preferences they are.
    QString windowTitleForPane(const QString& label) const override;

private:
    void setup_stats();
    void setup_logger();
    void open_url(const QUrl& url);

    std::unique_ptr<GeneralPane> general_layout_;
    std::unique_ptr<StatisticsPane> statistics_layout_;
    std::unique_ptr<UpdatesPane> updates_layout_;
    std::unique_ptr<Desktop> desktop_;
    bool buttons_wired_ = false;
};
