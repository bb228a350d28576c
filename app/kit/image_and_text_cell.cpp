/*
 * Lays out, paints and measures rows of an optional image and one line of text, reading what it
 * needs about a row from the model's roles at each call. The static geometry functions turn a cell
 * frame, an image size and a factor into rectangles, an empty size meaning no image. paint and
 * helpEvent share text_rect_for, so the tooltip decision matches what is drawn. VTImageAndTextCell
 * changes the layout only through the two virtual hooks, text_draw_frame and edit_frame.
 */
#include "app/kit/image_and_text_cell.h"

#include "app/lib/constants.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The text cell's own inset of its text from the frame's left edge.
constexpr double kTextInset = 2;

// pointSizeF is -1 for a font sized in pixels, hence the two ways; 16 pixels become 13, and the
// floor of 1 keeps setPixelSize from being given zero.
QFont small_system_font() {
    QFont f = QApplication::font();
    // The small system size relates to the regular one as 11 to 13.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 11.0 / 13.0);
    else
        f.setPixelSize(std::max(1, f.pixelSize() * 11 / 13));
    return f;
}

} // namespace

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QIcon ImageAndTextCell::image(const QModelIndex& index) {
    const QVariant v = index.data(Qt::DecorationRole);
    if (v.canConvert<QIcon>())
        return v.value<QIcon>();
    return QIcon();
}

// A size of 0 × 0 counts as valid and is returned, which hides the image, while a role value that
// is no size falls back to 16 × 16.
QSizeF ImageAndTextCell::image_size(const QModelIndex& index) {
    if (image(index).isNull())
        return QSizeF();
    const QVariant v = index.data(ImageSizeRole);
    if (v.isValid()) {
        const QSizeF s = v.toSizeF();
        if (s.isValid())
            return s;
    }
    return QSizeF(16, 16);
}

double ImageAndTextCell::image_size_multiplier(const QModelIndex& index) {
    bool ok = false;
    const double m = index.data(ImageSizeMultiplierRole).toDouble(&ok);
    // A missing, non-numeric, zero or negative factor counts as 1, so the image is not scaled away
    // or flipped.
    return ok && m > 0 ? m : 1.0;
}

QFont ImageAndTextCell::font(const QModelIndex& index) {
    const QVariant v = index.data(Qt::FontRole);
    if (v.canConvert<QFont>())
        return v.value<QFont>();
    return small_system_font();
}

double ImageAndTextCell::text_height(const QModelIndex& index) {
    return QFontMetricsF(font(index)).height();
}

// Bounds of 200 × 24 at the origin with a 16-wide image are cut by 19 and give x 26, y 2, width
// 181 and height 20. Without an image the cut is 3.
QRectF ImageAndTextCell::title_rect_for_bounds(const QRectF& bounds, const QSizeF& image_size) {
    const double cut = (image_size.isEmpty() ? 0 : image_size.width()) + 3;
    QRectF r = bounds.adjusted(cut, 0, 0, 0);
    r.translate(7, 2);
    r.setHeight(r.height() - 4);
    return r;
}

QRectF ImageAndTextCell::image_rect_for_frame(const QRectF& frame, const QSizeF& image_size,
                                              double multiplier) {
    if (image_size.isEmpty())
        return QRectF();
    const QSizeF drawn(image_size.width() * multiplier, image_size.height() * multiplier);
    // In a row of the designed height a 16-point image is drawn 11 points down (6 for a larger
    // one), which puts its centre this far below the row's middle. Rows and images grown with a
    // larger desktop font keep that place, scaled with the row.
    constexpr double kDesignedRow = Constants::VANTLERLETS_ROW_HEIGHT;
    const double designed_down = multiplier > 1.0 ? 6 : 11;
    // Worked out for the image's centre: 11 + 8 = 19 points down at factor 1, and 6 + 12 = 18 at
    // 1.5. In a row of the designed height a 16-point image thus starts at 19 - 8 = 11; in a row
    // twice as high the centre lies at 38.
    const double below_middle = designed_down + 16 * multiplier / 2 - kDesignedRow / 2;
    const double down =
        frame.height() / 2 + below_middle * frame.height() / kDesignedRow - drawn.height() / 2;
    return QRectF(QPointF(frame.x() + RELEASE_OFFSET, frame.y() + down), drawn);
}

QRectF ImageAndTextCell::text_frame_for_frame(const QRectF& frame, const QSizeF& image_size,
                                              double multiplier) {
    if (image_size.isEmpty())
        return frame;
    // A 16-wide image at factor 1 takes 21. VTImageAndTextCell adds its indent of 13 and the text
    // inset adds 2, so its text starts at 36, 7 past the image's right edge at 29.
    const double slice = 5 + multiplier * image_size.width();
    return frame.adjusted(slice, 0, 0, 0);
}

QRectF ImageAndTextCell::text_draw_frame(const QRectF& frame, const QModelIndex&) const {
    return frame;
}

QRectF ImageAndTextCell::edit_frame(const QRectF& frame, const QModelIndex&) const {
    return frame;
}

QRectF ImageAndTextCell::text_rect_for(const QRectF& frame, const QModelIndex& index) const {
    const QSizeF size = image_size(index);
    // The order matters: the image's slice comes off first, then the hook may move the frame, and
    // only then do the inset and the limit at the cell's edge apply.
    const QRectF text_frame =
        text_draw_frame(text_frame_for_frame(frame, size, image_size_multiplier(index)), index);
    QRectF text_rect = text_frame.adjusted(kTextInset, 0, -kTextInset, 0);
    // The indent moves the text frame past the cell's right edge; a long name ends in an
    // ellipsis inside the cell rather than being cut off by it.
    text_rect.setRight(std::min(text_rect.right(), frame.right() - kTextInset));
    return text_rect;
}

bool ImageAndTextCell::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A name cut short shows whole in its tooltip, where the model gives none of its own.
    if (event && event->type() == QEvent::ToolTip && index.isValid() &&
        !index.data(Qt::ToolTipRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (QFontMetricsF(font(index)).horizontalAdvance(text) >
            text_rect_for(option.rect, index).width()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
        // The text fits, so a tooltip left over from another row is taken down; returning true
        // marks the event as handled.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background and selection over the whole row cell; the image and text come on top.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QRectF frame = option.rect;
    const QSizeF size = image_size(index);
    const double m = image_size_multiplier(index);
    painter->save();
    if (!size.isEmpty()) {
        const QRectF r = image_rect_for_frame(frame, size, m);
        const QIcon::Mode mode =
            (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        image(index).paint(painter, r.toAlignedRect(), Qt::AlignCenter, mode);
    }
    const QFont f = font(index);
    painter->setFont(f);
    QColor color;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // Selection wins over the model's colour, and a disabled row ignores the model's colour so
    // that it still looks disabled.
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (selected)
        color = option.palette.color(group, QPalette::HighlightedText);
    else if (fg.canConvert<QColor>() && group == QPalette::Normal)
        color = fg.value<QColor>();
    else if (fg.canConvert<QBrush>() && group == QPalette::Normal)
        color = fg.value<QBrush>().color();
    else
        color = option.palette.color(group, QPalette::Text);
    painter->setPen(color);
    const QRectF text_rect = text_rect_for(frame, index);
    const QString text = QFontMetricsF(f).elidedText(index.data(Qt::DisplayRole).toString(),
                                                     elide_mode_, text_rect.width());
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// Text 100 wide with a 16-wide image asks for 100 + 4 + 40 = 144, and without an image for 112. Of
// the model's size hint only a positive height is used; a missing hint has a height of -1.
QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QFontMetricsF fm(font(index));
    double width = fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kTextInset;
    const QSizeF size = image_size(index);
    width += size.isEmpty() ? 8 : 2 * size.width() + 8;
    double height = fm.height() + 4;
    const QSize hint = index.data(Qt::SizeHintRole).toSize();
    if (hint.height() > 0)
        height = hint.height();
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const QRectF r = title_rect_for_bounds(edit_frame(option.rect, index), image_size(index));
    editor->setGeometry(r.toAlignedRect());
    editor->setFont(font(index));
}

// A 24-high frame and text 14 high give dy = 4, so the result is 16 high, the text plus 2.
QRectF VTImageAndTextCell::vertically_centered_frame_for_frame(const QRectF& frame,
                                                               double measured_height) {
    QRectF r = frame;
    r.translate(RELEASE_OFFSET, 0);
    const double dy = (frame.height() - measured_height - 2) / 2.0;
    return r.adjusted(0, dy, 0, -dy);
}

QRectF VTImageAndTextCell::text_draw_frame(const QRectF& frame, const QModelIndex& index) const {
    return vertically_centered_frame_for_frame(frame, text_height(index));
}

QRectF VTImageAndTextCell::edit_frame(const QRectF& frame, const QModelIndex& index) const {
    // With a 16-wide image the field starts at 13 + 19 + 7 = 39, near the text at 36.
    // updateEditorGeometry cuts by the unscaled width, so at factor 1.5, where the text starts at
    // 44, the extra 6 brings the field to 45.
    QRectF r = vertically_centered_frame_for_frame(frame, text_height(index));
    // Editing begins by selecting the text; a group's larger image needs the field further right.
    if (image_size_multiplier(index) > 1.0)
        r.translate(6, 0);
    return r;
}
