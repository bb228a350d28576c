#include "app/layouts/window_layout.h"

#include "app/layouts/main_layout.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/views/preview_panel.h"
#include "app/views/progress_segmented_control.h"
#include "platform/focus_order.h"
#include "platform/menu_validation.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "platform/window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

QString frame_key() {
    return QStringLiteral("NSWindow Frame ") + WindowLayout::FrameAutosaveName;
}

// Keeps the window's frame in the user defaults while the user moves and resizes it.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QMainWindow* window, WindowLayout* owner) : QObject(window), owner_(owner) {
        timer_.setSingleShot(true);
        timer_.setInterval(400);
        connect(&timer_, &QTimer::timeout, this, [this] { owner_->save_frame(); });
        window->installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (timer_.isActive())
                owner_->save_frame();
        });
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && !shown_) {
            // Shown for the first time, with its toolbar: a frame restored from another screen
            // or scale, or one larger than this screen, is brought onto a present screen.
            shown_ = true;
            owner_->fit_to_screen();
        }
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && enabled)
            timer_.start();
        return false;
    }
    bool enabled = false;

private:
    WindowLayout* owner_;
    QTimer timer_;
    bool shown_ = false;
};

} // namespace

QString WindowLayout::bundle_name() {
    return QStringLiteral("Vantler");
}

QMainWindow* WindowLayout::window() {
    if (!window_)
        layout();
    return window_;
}

void WindowLayout::layout() {
    // Tab walks the window as it reads: the toolbar, then the panes from left to right.
    auto* window = new platform::ReadingOrderMainWindow();
    window_ = window;
    window->setObjectName(QStringLiteral("main_window"));
    // The menu bar exists before the window (the panes fill parts of it while they are built).
    if (QMenuBar* bar = platform::MainMenuRegistry::main_menu())
        window->setMenuBar(bar);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("content_view"));
    window->setCentralWidget(content);
    content_view_ = content;
    platform::follow_qt_size(content);

    // Frame size, then its centre at 50 % across and 58 % up the screen.
    window->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    platform::set_frame_size(content, QSizeF(WINDOW_WIDTH, WINDOW_HEIGHT));
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        const QPointF centre(s.x() + 0.5 * s.width(), s.y() + (1.0 - 0.58) * s.height());
        window->move(int(centre.x() - WINDOW_WIDTH / 2.0), int(centre.y() - WINDOW_HEIGHT / 2.0));
    }
    window->setWindowTitle(bundle_name());
    content->setMinimumSize(minimum_content_size());
    auto* keeper = new FrameKeeper(window, this);
    // A window left on a screen that went away comes back onto one that is there.
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, [this] {
        QTimer::singleShot(0, window_.data(), [this] { fit_to_screen(); });
    });
    restore_frame();

    main_layout_ = new MainLayout();
    QWidget* root = main_layout_->view();
    platform::add_subview(content, root);
    main_layout_style();
    keeper->enabled = true;
    post_notification(DidLayoutNotification, QVariant::fromValue(static_cast<void*>(this)));
}

void WindowLayout::main_layout_style() {
    QWidget* root = main_layout_->view();
    const QRectF c = platform::frame(content_view_);
    platform::set_frame(root, QRectF(0, 0, c.width(), c.height()));
}

void WindowLayout::restore_frame() {
    const QVariant stored = platform::UserDefaults::standard().object_for_key(frame_key());
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    if (window_->restoreGeometry(stored.toByteArray())) {
        frame_restored_ = true;
        // The panes are laid out for the restored width at once, before the first show.
        const QSize inner = window_->size();
        const int bar = window_->menuBar() ? window_->menuBar()->sizeHint().height() : 0;
        platform::set_frame_size(content_view_,
                                 QSizeF(inner.width(), std::max(0, inner.height() - bar)));
    }
}

QSize WindowLayout::minimum_content_size() {
    return QSize(MainLayout::CHAIN_SIDEBAR_WIDTH + VantlerletsLayout::sidebar_width() +
                     MainLayout::FILES_WIDTH,
                 450);
}

void WindowLayout::fit_to_screen() {
    if (window_ && content_view_)
        platform::fit_window_to_screen(window_, content_view_, minimum_content_size());
}

void WindowLayout::save_frame() {
    if (window_)
        platform::UserDefaults::standard().set_object(frame_key(), window_->saveGeometry());
}

ToolbarStatusItem* WindowLayout::make_status_item(QWidget* parent) {
    // The status text's segment has a width of its own: its text is centred in it.
    auto* control = new ProgressSegmentedControl(parent);
    control->set_segment_count(2);
    control->set_width(330, 0);
    control->set_width(30, 1);
    control->set_tag(0, 0);
    control->set_tag(1, 1);
    return control;
}

void WindowLayout::toggle_quick_look_panel() {
    PreviewPanel::toggleSharedPreviewPanel();
}

QIcon WindowLayout::image_named(const QString& name) {
    return LayoutHelpers::image_named(name);
}

void WindowLayout::toggle_chain() {
    if (main_layout_)
        main_layout_->toggle_chain();
}

void WindowLayout::show_chain_view() {
    if (main_layout_)
        main_layout_->show_chain_view();
}

void WindowLayout::hide_chain_view() {
    if (main_layout_)
        main_layout_->hide_chain_view();
}

bool WindowLayout::chain_shown() {
    return main_layout_ && main_layout_->vantlerlet_chain_shown();
}

bool WindowLayout::file_list_shown() {
    return main_layout_ && main_layout_->current_view() &&
           main_layout_->current_view() == main_layout_->get_view(QStringLiteral("files_layout"));
}

VantlerletsSidebar* WindowLayout::vantlerlets_sidebar() {
    return main_layout_
               ? main_layout_->get_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"))
               : nullptr;
}
