/*
 * Applies shared looks and positions to widgets. The style operations take no widget: they ask
 * platform::Layout for the current element, so they must be called while that element's style is
 * running, and those meant for one kind of widget leave other kinds alone. The grow functions get
 * their widgets as arguments instead. Button pictures go through template_image into
 * TemplateIconEngine, which recolours them at each draw from the application palette.
 */
#include "app/kit/layout_helpers.h"

#include "platform/focus_frame.h"
#include "platform/font_growth.h"
#include "platform/token_field.h"
#include "platform/view_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <mutex>
#include <stdexcept>

namespace {

QWidget* current() {
    return platform::Layout::required_current_element();
}

void fit(QWidget* w) {
    platform::fit_to_size_hint(w);
}

// Entry fields paint their ground in Base and plain widgets in Window, so both are cleared; with
// auto-fill off Qt does not fill the widget before its paint event.
void clear_background(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    w->setPalette(p);
    w->setAutoFillBackground(false);
}

// The bar's pictures are of the toolbar's family, drawn in the palette's colour.
void set_button_image(QAbstractButton* b, const QString& name, int w, int h) {
    b->setIcon(LayoutHelpers::template_image(QString(), name));
    b->setIconSize(QSize(w, h));
}

// Draws a monochrome image in the palette's button text colour at the moment of drawing.
class TemplateIconEngine : public QIconEngine {
public:
    explicit TemplateIconEngine(QIcon source) : source_(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Rendered in device pixels: a 12 × 12 rectangle at a ratio of 2 gets a 24 × 24 pixmap,
        // which fills it without being scaled up and blurred.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap tinted = tinted_pixmap(rect.size() * dpr, mode, state);
        tinted.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, tinted);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return tinted_pixmap(size, mode, state);
    }
    QIconEngine* clone() const override { return new TemplateIconEngine(source_); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return source_.availableSizes(mode, state);
    }

private:
    QPixmap tinted_pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) const {
        if (size.isEmpty())
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the tint below would keep whatever alpha it
        // found there.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Only the picture's alpha matters: SourceIn replaces its colours with the palette's and
        // keeps its coverage. Painting in normal mode leaves the disabled look to the palette
        // alone.
        source_.paint(&p, QRect(QPoint(0, 0), size), Qt::AlignCenter, QIcon::Normal, state);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QPalette palette = QGuiApplication::palette();
        p.fillRect(image.rect(),
                   palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                 QPalette::ButtonText));
        p.end();
        return QPixmap::fromImage(image);
    }

    QIcon source_;
};

} // namespace

// Outside any namespace, as resource initialisation asks.
static void init_button_images() {
    // Resources linked in from a static library may not register by themselves, so template_image
    // runs this once before it tests its first path.
    Q_INIT_RESOURCE(toolbar_images);
    Q_INIT_RESOURCE(chain_images);
    Q_INIT_RESOURCE(vantlerlet_icons);
}

QIcon LayoutHelpers::template_image(const QString& standard_name, const QString& bundled_name) {
    static std::once_flag once;
    std::call_once(once, init_button_images);
    // One family: the bundled pictures, or the theme's own where it has the standard name for
    // that very meaning; either drawn in the palette's colour.
    if (!standard_name.isEmpty() && QIcon::hasThemeIcon(standard_name))
        return QIcon(new TemplateIconEngine(QIcon::fromTheme(standard_name)));
    for (const QString& suffix : {QStringLiteral(".svg"), QStringLiteral(".png")}) {
        const QString path = QStringLiteral(":/images/") + bundled_name + suffix;
        if (QFile::exists(path))
            return QIcon(new TemplateIconEngine(QIcon(path)));
    }
    return QIcon();
}

QIcon LayoutHelpers::image_named(const QString& name) {
    // The bare name comes first, so a name that already carries its extension is found as it
    // stands. When no bundled file matches, the icon theme is asked for the name.
    for (const QString& suffix : {QString(), QStringLiteral(".svg"), QStringLiteral(".png")}) {
        const QString path = QStringLiteral(":/images/") + name + suffix;
        if (QFile::exists(path))
            return QIcon(path);
    }
    return QIcon::fromTheme(name);
}

void LayoutHelpers::disclosure_triangle_properties() {
    auto* b = qobject_cast<QAbstractButton*>(current());
    if (!b)
        return;
    b->setCheckable(true);
    b->setText(QString());
    if (auto* tb = qobject_cast<QToolButton*>(b)) {
        tb->setAutoRaise(true);
        // toggled fires only on a change, so the arrow for the present state is set by hand. With
        // the button as context, the connection ends with it.
        tb->setArrowType(tb->isChecked() ? Qt::DownArrow : Qt::RightArrow);
        QObject::connect(tb, &QToolButton::toggled, tb,
                         [tb](bool on) { tb->setArrowType(on ? Qt::DownArrow : Qt::RightArrow); });
    }
    fit(b);
}

void LayoutHelpers::action_bar_button(const QString& image_name) {
    auto* b = qobject_cast<QAbstractButton*>(current());
    if (!b)
        return;
    if (auto* pb = qobject_cast<QPushButton*>(b))
        pb->setFlat(true);
    if (auto* tb = qobject_cast<QToolButton*>(b))
        tb->setAutoRaise(true);
    set_button_image(b, image_name, BUTTON_IMAGE_SIZE, BUTTON_IMAGE_SIZE);
    // Reached by Tab; a click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    platform::show_focus_frame(b);
}

// Rounded to whole units: at a growth of 1.25 a bar of 31 becomes 39 and an image of 12 becomes
// 15.
double LayoutHelpers::grown(double length) {
    return std::round(length * platform::font_growth());
}

// At a growth of 1.25, a bar at y 0 and a view from 31 to 300 become a bar 39 high and a view from
// 39 to 300. The height comes from the constant, not the present frame, so a second call at the
// same growth changes nothing. Both frames must be in the same coordinates.
void LayoutHelpers::grow_action_bar(QWidget* bar, QWidget* beside) {
    if (!bar || !beside)
        return;
    const QRectF old_bar = platform::frame(bar);
    const double height = action_bar_height();
    platform::set_frame(bar, QRectF(old_bar.topLeft(), QSizeF(old_bar.width(), height)));
    const QRectF list = platform::frame(beside);
    const double far_edge = list.y() + list.height();
    platform::set_frame(beside, QRectF(list.x(), old_bar.y() + height, list.width(),
                                       far_edge - old_bar.y() - height));
}

// Expects the frame as designed; passing one already grown would grow it again.
void LayoutHelpers::grow_action_bar_button(QAbstractButton* button, const QRectF& frame,
                                           QSize image_size) {
    if (!button)
        return;
    platform::set_frame(button, QRectF(grown(frame.x()), grown(frame.y()), grown(frame.width()),
                                       grown(frame.height())));
    button->setIconSize(QSize(int(grown(image_size.width())), int(grown(image_size.height()))));
}

void LayoutHelpers::wide_action_bar_button(const QString& image_name) {
    action_bar_button(image_name);
    if (auto* b = qobject_cast<QAbstractButton*>(current()))
        set_button_image(b, image_name, WIDE_BUTTON_WIDTH, BUTTON_IMAGE_SIZE);
}

void LayoutHelpers::separator_style(const QColor& color) {
    auto* f = qobject_cast<QFrame*>(current());
    if (!f)
        return;
    f->setFrameShape(QFrame::NoFrame);
    f->setContentsMargins(0, 0, 0, 0);
    // HexArgb keeps the colour's alpha, which the default form of the name drops.
    f->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; background: transparent; }")
                         .arg(color.name(QColor::HexArgb)));
}

// A widget of another type only loses its background. The text of the three known kinds stays
// selectable but not editable, and the size is left alone, unlike in text_field_properties.
void LayoutHelpers::label_properties() {
    QWidget* e = current();
    if (auto* field = qobject_cast<QLineEdit*>(e)) {
        field->setReadOnly(true);
        field->setFrame(false);
    } else if (auto* label = qobject_cast<QLabel*>(e)) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFrameShape(QFrame::NoFrame);
    } else if (auto* tokens = qobject_cast<platform::TokenField*>(e)) {
        tokens->set_editable(false);
        tokens->set_selectable(true);
        tokens->set_bordered(false);
    }
    clear_background(e);
}

void LayoutHelpers::text_field_properties() {
    if (auto* tokens = qobject_cast<platform::TokenField*>(current())) {
        tokens->set_editable(true);
        tokens->set_selectable(true);
        tokens->set_bordered(true);
        fit(tokens);
        return;
    }
    auto* field = qobject_cast<QLineEdit*>(current());
    if (!field)
        return;
    field->setReadOnly(false);
    field->setFrame(true);
    fit(field);
}

void LayoutHelpers::small_font() {
    QWidget* e = current();
    // Starts from the application font, not the element's own, so a repeated call does not shrink
    // the text further.
    QFont f = QApplication::font();
    // The small system size relates to the regular one as 11 to 13.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 11.0 / 13.0);
    else
        f.setPixelSize(std::max(1, f.pixelSize() * 11 / 13));
    e->setFont(f);
}

void LayoutHelpers::regular_font() {
    current()->setFont(QApplication::font());
}

// The sibling must be placed already, since its frame is read once and later moves are not
// followed. A sibling at (20, 50), 80 wide, with the default gap of 5 puts the element at (105,
// 48); offsets of 3 and 4 make that (108, 52). Without a current layout or a view of that name it
// throws.
void LayoutHelpers::element_right_of(const QString& identifier, double x_offset, double y_offset) {
    QWidget* e = current();
    platform::Layout* layout = platform::Layout::current_layout();
    QWidget* sibling = layout ? layout->get_view(identifier) : nullptr;
    if (!sibling)
        throw std::logic_error("This should not be happening");
    const QRectF s = platform::frame(sibling);
    QRectF f = platform::frame(e);
    f.moveLeft(s.x() + s.width() + label_to_field_spacing());
    f.moveTop(s.y() - 2);
    f.moveTop(f.y() + y_offset);
    f.moveLeft(f.x() + x_offset);
    platform::set_frame(e, f);
}
