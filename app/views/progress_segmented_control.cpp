/*
 * Paints a capsule-shaped status display with a button at its right end, and turns clicks, keys
 * and accessibility actions into one callback. State lives in a vector of segments plus the press,
 * selection and progress fields; the setters change these and ask for a repaint, and painting
 * rebuilds the whole picture from them. Drawing, hit testing and accessibility share one frame
 * calculation, so they agree on where a segment lies. The callback takes no arguments: it has to
 * read the selected segment while it runs. A run's maximum has to be set again after each end of
 * progress, which zeroes it.
 */
#include "app/views/progress_segmented_control.h"

#include "app/kit/theme.h"
#include "platform/focus_frame.h"
#include "platform/font_growth.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <cmath>
#include <mutex>
#include <numeric>

namespace {

// One segment as assistive technology sees it: the display a status bar whose name is the
// status text (a screen reader speaks it when it changes: the end of a batch, the count of files
// to rename), the start segment a button named by the control's tool tip ("Rename") that can be
// pressed.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(ProgressSegmentedControl* control, int segment)
        : control_(control), segment_(segment) {}

    // Goes false once the control is destroyed (the guarded pointer turns null) or the segment
    // count shrinks below this index, so an interface still held by a client answers with empty
    // values.
    bool isValid() const override { return control_ && segment_ < control_->segment_count(); }
    // A segment is no QObject of its own; it is known to Qt by the id it gets when the parent
    // interface registers it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return control_ ? control_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(control_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        // The acting segment shows an icon and may have no label, so its name comes from the tool
        // tip.
        return acts() ? control_->toolTip() : control_->label(segment_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // Rounds outwards to whole pixels, so the reported rectangle covers the fractional frame
        // that a grown font can give.
        const QRect r = control_->frame_for_segment(segment_).toAlignedRect();
        return QRect(control_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return acts() ? QAccessible::PushButton : QAccessible::StatusBar;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.disabled = !control_->is_enabled_for_segment(segment_);
        s.invisible = !control_->isVisible();
        if (acts()) {
            s.focusable = true;
            s.focused = control_->hasFocus();
        }
        return s;
    }
    // The action interface is offered for the acting segment alone; a display that offered it
    // would be announced as something to press.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && acts())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Goes the same way as the keyboard, so a disabled segment is refused there and needs no
        // check here.
        if (name == pressAction() && control_)
            control_->press_acting_segment();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Holds for the last segment, unless it is also the first: with two segments index 1 acts,
    // with one segment none does. This is the same rule as in press_acting_segment, and the two
    // must change together.
    bool acts() const {
        return control_ && segment_ == control_->segment_count() - 1 && segment_ > 0;
    }

    QPointer<ProgressSegmentedControl> control_;
    int segment_;
};

// The control as a group of its segments; the one that acts holds the focus.
class StatusControlAccessible : public QAccessibleWidget {
public:
    explicit StatusControlAccessible(ProgressSegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::Grouping) {}
    ~StatusControlAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so they have to be removed by
        // id or they would stay there after the control is gone.
        for (QAccessible::Id id : segments_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return control()->segment_count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made on first request and appended in index order, so position i in the
        // list stands for segment i. Asking for index 1 first creates 0 and then 1. They stay
        // registered when the count shrinks, and are used again if it grows back.
        while (int(segments_.size()) <= index)
            segments_.push_back(QAccessible::registerAccessibleInterface(
                new SegmentAccessible(control(), int(segments_.size()))));
        return QAccessible::accessibleInterface(segments_[std::size_t(index)]);
    }
    // Finds just those children that were handed out before; comparing must not create new ones.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(segments_.size()); ++i)
            if (QAccessible::accessibleInterface(segments_[std::size_t(i)]) == child)
                return i;
        return -1;
    }
    // Focus sits on the widget as a whole and is reported as being on its last segment. Without
    // segments the index is -1 and child() gives null.
    QAccessibleInterface* focusChild() const override {
        return control()->hasFocus() ? child(childCount() - 1) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return control()->label(0);
        return QAccessibleWidget::text(t);
    }

private:
    ProgressSegmentedControl* control() const {
        return static_cast<ProgressSegmentedControl*>(widget());
    }
    mutable std::vector<QAccessible::Id> segments_;
};

// Qt tries its installed factories with a class name and an object; null for any other class
// leaves the object to the rest of them.
QAccessibleInterface* status_control_accessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("ProgressSegmentedControl"))
        if (auto* control = qobject_cast<ProgressSegmentedControl*>(object))
            return new StatusControlAccessible(control);
    return nullptr;
}

// The status text's size: 12 points where the desktop's regular size is 13.
QFont label_font() {
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so it is scaled in pixels instead, in whole
    // numbers: 13 becomes 12 and 10 becomes 9. The lower bound of 1 is there because Qt rejects a
    // pixel size of 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 12.0 / 13.0);
    else
        font.setPixelSize(std::max(1, font.pixelSize() * 12 / 13));
    return font;
}

} // namespace

ProgressSegmentedControl::ProgressSegmentedControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("status_control"));
    // The factory list is shared by the whole process, so the factory goes in with the first
    // control and not again with later ones.
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(status_control_accessible); });
    follow_font();
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // One Tab stop: it reads out the status, and Space or Return starts the rename as a click
    // on the start segment does.
    setFocusPolicy(Qt::TabFocus);
    platform::show_focus_frame(this);
    // The named colours change with the desktop's appearance.
    Theme::follow(this, [this] { update(); });
}

QSize ProgressSegmentedControl::grown_size() const {
    // With a growth of 1.25 the size is 465 by 31, as 31.25 rounds down.
    return QSize(int(std::lround(kWidth * growth_)), int(std::lround(kHeight * growth_)));
}

void ProgressSegmentedControl::follow_font() {
    // The growth has to be stored before the size is set, because grown_size() multiplies by it.
    growth_ = platform::font_growth();
    setFixedSize(grown_size());
    updateGeometry();
    update();
}

void ProgressSegmentedControl::set_segment_count(int count) {
    // A negative count becomes 0. Resizing keeps the segments that remain with all their settings,
    // and drops those past the new end.
    segments_.resize(std::size_t(std::max(0, count)));
    update();
}

void ProgressSegmentedControl::set_width(double width, int for_segment) {
    if (for_segment < 0 || for_segment >= segment_count())
        return;
    // Stored without the font's growth, which frame_for_segment applies; a width already grown
    // would be scaled twice.
    segments_[std::size_t(for_segment)].width = width;
    update();
}

double ProgressSegmentedControl::width_for_segment(int segment) const {
    return segment >= 0 && segment < segment_count() ? segments_[std::size_t(segment)].width : 0;
}

void ProgressSegmentedControl::set_tag(int tag, int for_segment) {
    if (for_segment >= 0 && for_segment < segment_count())
        segments_[std::size_t(for_segment)].tag = tag;
}

int ProgressSegmentedControl::tag_for_segment(int segment) const {
    // -1 means there is no such segment, while 0 is what an untagged one returns.
    return segment >= 0 && segment < segment_count() ? segments_[std::size_t(segment)].tag : -1;
}

QRectF ProgressSegmentedControl::frame_for_segment(int segment) const {
    if (segment < 0 || segment >= segment_count())
        return {};
    const double total =
        std::accumulate(segments_.begin(), segments_.end(), 0.0,
                        [](double sum, const Segment& s) { return sum + s.width; }) *
        growth_;
    // The row of segments is centred in the control. With growth 1 and widths 300 and 40, the
    // total of 340 leaves 32 over, so segment 0 runs from 16 to 316 and segment 1 from 316 to 356.
    // A row wider than the control starts at 0 and runs past the right edge.
    double x = std::max(0.0, (width() - total) / 2.0);
    for (int i = 0; i < segment; ++i)
        x += segments_[std::size_t(i)].width * growth_;
    return QRectF(x, 0, segments_[std::size_t(segment)].width * growth_, height());
}

void ProgressSegmentedControl::set_label(const QString& label, int for_segment) {
    if (for_segment < 0 || for_segment >= segment_count())
        return;
    // Compared before the label is overwritten, so that setting the same text again is not
    // announced to a screen reader a second time.
    const bool changed = segments_[std::size_t(for_segment)].label != label;
    segments_[std::size_t(for_segment)].label = label;
    update();
    // Interfaces are looked up, and if need be created, only while assistive technology is in use.
    if (changed && QAccessible::isActive())
        if (QAccessibleInterface* control = QAccessible::queryAccessibleInterface(this))
            if (QAccessibleInterface* segment = control->child(for_segment)) {
                QAccessibleEvent event(segment, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
    // Sent even when the text is the same as before; listeners that care have to compare for
    // themselves.
    Q_EMIT label_changed(for_segment);
}

QString ProgressSegmentedControl::label(int for_segment) const {
    return for_segment >= 0 && for_segment < segment_count()
               ? segments_[std::size_t(for_segment)].label
               : QString();
}

void ProgressSegmentedControl::set_image(const QIcon& image, int for_segment) {
    if (for_segment < 0 || for_segment >= segment_count())
        return;
    segments_[std::size_t(for_segment)].image = image;
    update();
}

void ProgressSegmentedControl::set_enabled_segment(bool enabled, int for_segment) {
    if (for_segment < 0 || for_segment >= segment_count())
        return;
    segments_[std::size_t(for_segment)].enabled = enabled;
    // Disabling a segment while the mouse button is held on it drops the press, so the release
    // that follows does nothing.
    if (!enabled && pressed_segment_ == for_segment)
        pressed_segment_ = -1;
    update();
}

bool ProgressSegmentedControl::is_enabled_for_segment(int segment) const {
    return segment >= 0 && segment < segment_count() && segments_[std::size_t(segment)].enabled;
}

void ProgressSegmentedControl::start_progress() {
    // Leaves the progress and the maximum as they are. Setting the maximum does not repaint by
    // itself, so it is best set before this call, which does.
    in_progress_ = true;
    update();
    Q_EMIT progress_changed();
}

void ProgressSegmentedControl::increment_by(double amount) {
    // The sum is not clamped to the maximum; the painting cuts off a bar that gets too long.
    progress_ += amount;
    update();
    Q_EMIT progress_changed();
}

void ProgressSegmentedControl::end_progress() {
    in_progress_ = false;
    // Both values go back to zero, so the next run starts from nothing and shows no bar until it
    // has a maximum of its own.
    progress_ = 0.0;
    max_progress_ = 0.0;
    update();
    Q_EMIT progress_changed();
}

QRectF ProgressSegmentedControl::progress_bar_rect(const QRectF& bounds, double progress,
                                                   double max_progress) {
    // Without a maximum there is no fraction to show (a run of nothing, or one not set up).
    if (!(max_progress > 0))
        return {};
    const double fraction = double(progress) / double(max_progress);
    if (!std::isfinite(fraction) || fraction <= 0)
        return {};
    // For bounds of 372 by 25 and a progress of 3 out of 12 the bar is 93 wide and 2 high, with
    // its top at 21, which leaves 2 points free below it.
    return QRectF(bounds.x(), bounds.height() - 4, bounds.width() * fraction, 2);
}

QRectF ProgressSegmentedControl::label_rect() const {
    const QRectF frame = frame_for_segment(0);
    // The shift moves the rectangle without making it shorter. The painting and the tooltip take
    // just its x and width, so the shift does not move the drawn text.
    return QRectF(frame.x(), frame.y() + 3 * growth_, frame.width(), frame.height());
}

int ProgressSegmentedControl::segment_at(const QPointF& point) const {
    // The edges count as inside, so a point on the border of two segments goes to the left one. A
    // segment of width 0 contains no point and cannot be hit. A miss gives -1, which
    // is_enabled_for_segment() answers with false.
    for (int i = 0; i < segment_count(); ++i)
        if (frame_for_segment(i).contains(point))
            return i;
    return -1;
}

void ProgressSegmentedControl::draw_segment(QPainter& painter, int segment,
                                            const QRectF& frame) const {
    const Segment& s = segments_[std::size_t(segment)];
    if (segment == 0) {
        // A display: the same font and colour enabled or not, selected or not.
        painter.setFont(label_font());
        painter.setPen(Theme::readable_text_color(Theme::main_text_color(),
                                                  palette().color(QPalette::Button)));
        // Centred in the width set for the segment; upright in the middle of the capsule, where
        // the desktop's font metrics put its line.
        const QRectF rect = label_rect();
        // Measured with the painter's own metrics, after the font is set, so the text is cut for
        // the font it is drawn in. The middle gives way, and the start and end of the status stay
        // readable.
        const QString text =
            painter.fontMetrics().elidedText(s.label, Qt::ElideMiddle, int(rect.width()));
        painter.drawText(QRectF(rect.x(), frame.y(), rect.width(), frame.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // The tint shows while the pointer is over the pressed segment and goes away when it is
    // dragged off, which tells the user that letting go there does nothing. It is drawn first, so
    // label and image lie on top.
    if (s.enabled && pressed_segment_ == segment && press_inside_) {
        QColor pressed = palette().color(QPalette::Dark);
        pressed.setAlpha(90);
        painter.fillRect(frame.adjusted(0, 1, 0, -1), pressed);
    }
    if (!s.label.isEmpty()) {
        painter.setFont(label_font());
        painter.setPen(palette().color(s.enabled ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, s.label);
    }
    if (!s.image.isNull()) {
        // At growth 1 and a height of 25 this is the smaller of 16 and 17, so 16; in a lower frame
        // the image shrinks to keep 4 points free above and below.
        const int side = int(std::min(16.0 * growth_, frame.height() - 8 * growth_));
        const QRect target(int(frame.center().x() - side / 2.0),
                           int(frame.center().y() - side / 2.0), side, side);
        s.image.paint(&painter, target, Qt::AlignCenter,
                      s.enabled ? QIcon::Normal : QIcon::Disabled);
    }
}

QImage ProgressSegmentedControl::render_image(qreal device_pixel_ratio) const {
    // The control is drawn into an image of its own because the progress bar depends on the alpha
    // under it: on the widget's surface it would meet whatever lies behind the control too. The
    // pixel ratio is set before the painter is created, so all coordinates below are in logical
    // units.
    QImage image(size() * device_pixel_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_pixel_ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The capsule bezel.
    const QRectF bounds(0, 0, width(), height());
    QPainterPath capsule;
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
    painter.fillPath(capsule, palette().color(QPalette::Button));
    painter.setPen(QPen(Theme::border_color(), 1));
    painter.drawPath(capsule);
    for (int i = 1; i < segment_count(); ++i) {
        // Rounded and then moved by a half for the same sharpness: a segment starting at 316 gets
        // its divider at 316.5.
        const double x = std::round(frame_for_segment(i).left()) + 0.5;
        painter.drawLine(QPointF(x, 1), QPointF(x, height() - 1));
    }

    // The clip keeps the pressed tint inside the rounded ends. Restoring removes it, together with
    // the fonts and pens that the segments set.
    painter.save();
    painter.setClipPath(capsule);
    for (int i = 0; i < segment_count(); ++i)
        draw_segment(painter, i, frame_for_segment(i));
    painter.restore();

    if (in_progress_) {
        const QRectF bar = progress_bar_rect(bounds, progress_, max_progress_);
        if (!bar.isEmpty()) {
            // Only where something is drawn already, with that pixel's alpha.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(bar.intersected(bounds), palette().color(QPalette::Highlight));
        }
    }
    return image;
}

bool ProgressSegmentedControl::event(QEvent* event) {
    // A tool tip set on the widget takes precedence and is shown by Qt; the code below handles the
    // case where there is none.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = segments_.empty() ? QString() : segments_.front().label;
    // Measured with the same font and width as the drawing uses, so the tip appears just when the
    // text was shortened.
    const bool cut = segment_at(help->pos()) == 0 &&
                     QFontMetricsF(label_font()).horizontalAdvance(text) > label_rect().width();
    if (cut)
        QToolTip::showText(help->globalPos(), text, this);
    else
        QToolTip::hideText();
    return true;
}

void ProgressSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), render_image(devicePixelRatioF()));
}

void ProgressSegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int segment = segment_at(event->position());
    // A press beside the segments or on a disabled one is stored as -1, and the move and release
    // handlers then ignore it.
    pressed_segment_ = is_enabled_for_segment(segment) ? segment : -1;
    press_inside_ = pressed_segment_ >= 0;
    update();
}

void ProgressSegmentedControl::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_segment_ < 0)
        return;
    const bool inside = segment_at(event->position()) == pressed_segment_;
    // Repaints when the pointer crosses the segment's border, not on every move.
    if (inside != press_inside_) {
        press_inside_ = inside;
        update();
    }
}

void ProgressSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    // The press is cleared before the action runs, so an action that opens a dialog does not leave
    // the segment drawn as pressed.
    const int pressed = pressed_segment_;
    pressed_segment_ = -1;
    update();
    if (event->button() != Qt::LeftButton || pressed < 0 ||
        segment_at(event->position()) != pressed || !is_enabled_for_segment(pressed))
        return;
    // Momentary: the clicked segment is selected while the action runs, then none is.
    selected_segment_ = pressed;
    if (click_action_)
        click_action_();
    selected_segment_ = -1;
}

void ProgressSegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The key counts as used even when the acting segment is disabled, so it does not travel on to
    // the parent.
    event->accept();
    press_acting_segment();
}

void ProgressSegmentedControl::press_acting_segment() {
    // The last segment is the one that acts; the others show.
    const int acting = segment_count() - 1;
    // Covers both no segments (-1) and a lone display (0), neither of which has anything to press.
    if (acting <= 0 || !is_enabled_for_segment(acting))
        return;
    selected_segment_ = acting;
    if (click_action_)
        click_action_();
    selected_segment_ = -1;
}

void ProgressSegmentedControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font changes the control's size, while a new palette or style changes just its colours
    // and needs no more than a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        follow_font();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}
