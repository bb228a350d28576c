#pragma once
// Row cells that draw an optional image left of one line of text. ImageAndTextCell keeps a slice
// at the left edge for the image (scaled by a per-row factor) and moves the inline editor off it;
// VTImageAndTextCell, the cell of the presets outline and of the file table's text columns, also
// centres the text vertically in the row and indents it.
//
// One delegate serves a whole view, so what AppKit sets on each cell comes from the model, per
// row: the image is Qt::DecorationRole (an icon drawn at ImageSizeRole, 16 × 16 when not given),
// the factor ImageSizeMultiplierRole (1.0 when not given), the font Qt::FontRole (the small
// system font when not given). The elide mode of the text is the delegate's own.
#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ImageSizeMultiplierRole = Qt::UserRole + 0x100;
    static constexpr int ImageSizeRole = Qt::UserRole + 0x101;
    // The image and the text start this far into their slice and frame.
    static constexpr double RELEASE_OFFSET = 13;

    explicit ImageAndTextCell(QObject* parent = nullptr);

    void set_elide_mode(Qt::TextElideMode mode) { elide_mode_ = mode; }
    Qt::TextElideMode elide_mode() const { return elide_mode_; }

    // The row's image, its size before scaling (empty when there is none) and its factor.
    static QIcon image(const QModelIndex& index);
    static QSizeF image_size(const QModelIndex& index);
    static double image_size_multiplier(const QModelIndex& index);
    // The font of the row's text.
    static QFont font(const QModelIndex& index);

    // Where the inline editor goes in a cell of these bounds: cut by the unscaled image width
    // plus 3, then 7 right, 2 down and 4 lower.
    static QRectF title_rect_for_bounds(const QRectF& bounds, const QSizeF& image_size);
    // Where the image is drawn in a cell frame (empty without an image).
    static QRectF image_rect_for_frame(const QRectF& frame, const QSizeF& image_size,
                                       double multiplier);
    // The frame left for the text once the image's slice is cut off.
    static QRectF text_frame_for_frame(const QRectF& frame, const QSizeF& image_size,
                                       double multiplier);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // The frame the text is drawn in, from the frame left for it.
    virtual QRectF text_draw_frame(const QRectF& frame, const QModelIndex& index) const;
    // The frame the editor is placed from, before the title rectangle is taken.
    virtual QRectF edit_frame(const QRectF& frame, const QModelIndex& index) const;
    // The text's own height in the row's font.
    static double text_height(const QModelIndex& index);

private:
    Qt::TextElideMode elide_mode_ = Qt::ElideRight;
    // Where the text of `index` is drawn in the cell `frame`.
    QRectF text_rect_for(const QRectF& frame, const QModelIndex& index) const;
};

class VTImageAndTextCell : public ImageAndTextCell {
    Q_OBJECT
public:
    using ImageAndTextCell::ImageAndTextCell;

    // The frame moved right by the release offset and inset vertically so that text of
    // `measured_height` sits in its middle: dy = (height − measured − 2) / 2, which may be
    // negative (then the frame grows equally above and below).
    static QRectF vertically_centered_frame_for_frame(const QRectF& frame, double measured_height);

protected:
    QRectF text_draw_frame(const QRectF& frame, const QModelIndex& index) const override;
    QRectF edit_frame(const QRectF& frame, const QModelIndex& index) const override;
};
