/*
 * Runs a single shared preview window and decides which object controls it. Showing the hidden
 * window first settles the controller, which may set the data source and delegate, then reloads
 * the first item, and only then makes the window visible; hiding it ends that control. The source,
 * delegate and controllers are held as plain pointers and not owned, so an object that goes away
 * has to be withdrawn through release_controller().
 */
#include "app/views/preview_panel.h"

#include "platform/localized_string.h"
#include "platform/thumbnailer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace {

PreviewPanel* g_panel = nullptr;
PreviewPanelController* g_fallback = nullptr;
// Guards the fallback: it becomes null when the widget is destroyed, and take_control() then
// leaves the fallback controller alone.
QPointer<QWidget> g_fallback_widget;

constexpr int kPreviewEdge = 480;
// The start of a text file that is shown.
constexpr qint64 kTextBytes = 8 * 1024;

} // namespace

PreviewPanel* PreviewPanel::sharedPreviewPanel() {
    if (!g_panel)
        g_panel = new PreviewPanel();
    return g_panel;
}

bool PreviewPanel::sharedPreviewPanelExists() {
    return g_panel != nullptr;
}

bool PreviewPanel::isSharedPreviewPanelVisible() {
    return sharedPreviewPanelExists() && g_panel->isVisible();
}

// The first call creates the panel, which starts out hidden and so gets shown.
void PreviewPanel::toggleSharedPreviewPanel() {
    PreviewPanel* panel = sharedPreviewPanel();
    if (isSharedPreviewPanelVisible())
        panel->orderOut();
    else
        panel->makeKeyAndOrderFront();
}

void PreviewPanel::set_fallback_controller(PreviewPanelController* controller, QWidget* widget) {
    g_fallback = controller;
    g_fallback_widget = widget;
}

// To be called while the controller, data source and delegate still exist, since the casts look
// into the objects. It drops the pointers without calling endPreviewPanelControl().
void PreviewPanel::release_controller(PreviewPanelController* controller) {
    if (g_fallback == controller) {
        g_fallback = nullptr;
        g_fallback_widget = nullptr;
    }
    if (!g_panel)
        return;
    if (g_panel->controller_ == controller)
        g_panel->controller_ = nullptr;
    // The interfaces are separate bases, so one object may have a different address for each. The
    // cast brings the delegate to the controller's type before comparing; a delegate that is no
    // controller gives null and stays set.
    if (dynamic_cast<PreviewPanelController*>(g_panel->delegate_) == controller)
        g_panel->delegate_ = nullptr;
    if (dynamic_cast<PreviewPanelController*>(g_panel->data_source_) == controller)
        g_panel->data_source_ = nullptr;
}

PreviewPanel::PreviewPanel() : QWidget(nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("preview_panel"));
    // Keeps this window from counting when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(platform::localized("Quick Look"));
    resize(kPreviewEdge + 40, kPreviewEdge + 80);
    auto* layout = new QVBoxLayout(this);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("preview_image"));
    image_->setAlignment(Qt::AlignCenter);
    image_->setMinimumSize(200, 200);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("preview_text"));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label's automatic format would render a file that looks like HTML; this shows its
    // characters as they are.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("preview_caption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    layout->addWidget(image_, 1);
    layout->addWidget(text_, 1);
    layout->addWidget(caption_);
}

void PreviewPanel::take_control() {
    // The focused widget and its parents are asked first, then the fallback.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        // With the focus inside the panel itself, the search stops here and goes on to the
        // fallback.
        if (w == this)
            break;
        if (auto* c = dynamic_cast<PreviewPanelController*>(w);
            c && c->acceptsPreviewPanelControl(*this)) {
            // Recorded before the call, so that a hide happening during it can already find whom
            // to notify.
            controller_ = c;
            c->beginPreviewPanelControl(*this);
            return;
        }
    }
    if (g_fallback && g_fallback_widget && g_fallback->acceptsPreviewPanelControl(*this)) {
        controller_ = g_fallback;
        g_fallback->beginPreviewPanelControl(*this);
    }
}

void PreviewPanel::makeKeyAndOrderFront() {
    if (!isVisible()) {
        // Has to come before activateWindow(), which can move the focus the search starts from,
        // and before reloadData(), which needs the source the controller may set. A panel already
        // visible keeps its controller and position.
        take_control();
        if (QWidget* main = g_fallback_widget ? g_fallback_widget->window() : nullptr) {
            const QRect w = main->frameGeometry();
            // Centres the panel on the fallback's window: at its initial 520 by 560, over a window
            // of 1000 by 800 at the origin, it goes to (239, 119), as QRect's centre is (499,
            // 399).
            move(w.center() - QPoint(width() / 2, height() / 2));
        }
    }
    reloadData();
    show();
    raise();
    activateWindow();
}

void PreviewPanel::orderOut() {
    hide();
}

void PreviewPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Reached by closing the window as well as by orderOut(). The pointer is cleared before the
    // call, so a nested hide does not end the same control twice.
    if (PreviewPanelController* c = controller_) {
        controller_ = nullptr;
        c->endPreviewPanelControl(*this);
    }
}

void PreviewPanel::reloadData() {
    ++reloads_;
    const int count = data_source_ ? data_source_->numberOfPreviewItemsInPreviewPanel(*this) : 0;
    current_index_ = 0;
    // With no source or no items the URL is empty, which show_item() turns into "No file
    // selected"; the source is asked for item 0 only when it reports one.
    show_item(count > 0 ? data_source_->previewPanel_previewItemAtIndex(*this, 0) : QUrl());
}

// Tries three forms in turn: a scaled image, the start of a text, then the thumbnailer's preview.
// Both labels are reset first, so nothing of the previous item remains when a form fails or the
// URL is not a local file.
void PreviewPanel::show_item(const QUrl& url) {
    current_ = url;
    image_->clear();
    text_->clear();
    text_->hide();
    image_->show();
    if (url.isEmpty() || !url.isLocalFile()) {
        setWindowTitle(platform::localized("Quick Look"));
        caption_->setText(platform::localized("No file selected"));
        return;
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    setWindowTitle(info.fileName());
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    caption_->setText(info.fileName() + QLatin1Char('\n') + type.comment());
    const qreal dpr = devicePixelRatioF();
    // Sizes are in device pixels: at ratio 2 an edge of 480 points asks for 960.
    const QSize edge(int(kPreviewEdge * dpr), int(kPreviewEdge * dpr));
    QImage image;
    if (!info.isDir() && type.name().startsWith(QLatin1String("image/")))
        image = platform::Thumbnailer::scaled_image(path, edge);
    if (image.isNull() && info.isFile() && type.inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            text_->setText(QString::fromUtf8(file.read(kTextBytes)));
            text_->show();
            image_->hide();
            return;
        }
    }
    // Folders and other kinds arrive here, as do images that could not be scaled and texts that
    // could not be opened.
    if (image.isNull())
        image = platform::Thumbnailer::image_with_preview_of_file_at_path(
            path, QSize(int(256 * dpr), int(256 * dpr)), true);
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        // Marks the pixels as dense, so 960 of them at ratio 2 take up 480 points and not twice
        // that.
        pixmap.setDevicePixelRatio(dpr);
        image_->setPixmap(pixmap);
    }
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes every panel; the delegate sees the other keys first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        orderOut();
        return;
    }
    if (delegate_ && delegate_->previewPanel_handleEvent(*this, event))
        return;
    // Plain Escape has returned above, so Escape gets here only with a modifier. Both it and Space
    // close the panel only if the delegate did not take the key.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}
