/*
 * Places the parts of a one-file view by hand and paints a picture scaled to its widget. The
 * layout keeps no sizes: every pass works the frames out afresh from the view's current size. The
 * picture view deals with its supplier in rounds: the supplier takes a pixel size from
 * pixel_size_asked(), hands over a picture, and is called back once if the view outgrows that
 * size, after which it has to ask again to be told of further growth.
 */
#include "app/views/info_panel_views.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

InfoPanelFileView::InfoPanelFileView(QWidget* parent) : QWidget(parent) {
    platform::set_flipped(this, true);
}

void InfoPanelFileView::set_parts(QWidget* preview, QWidget* names_band, QWidget* details_band) {
    preview_ = preview;
    names_band_ = names_band;
    details_band_ = details_band;
    // The old size is ignored by the layout, so this call simply places the new parts at once
    // instead of at the next resize.
    resize_subviews_with_old_size(platform::frame(this).size());
}

QRectF InfoPanelFileView::preview_frame(const QSizeF& size) {
    // 18 points under the top edge, as high as the room it leaves below it.
    const double top = 2 * FILE_PREVIEW_Y_OFFSET;
    // A view of 400 by 618 gives x 16, y 18, width 368 and height (618 - 18) / 2 = 300. A view
    // lower than 18 gets height 0, not a negative one.
    return QRectF(PREVIEW_AREA_MARGIN, top, size.width() - 2 * PREVIEW_AREA_MARGIN,
                  std::max(0.0, (size.height() - top) / 2));
}

QRectF InfoPanelFileView::band_frame(const QSizeF& size, double height, double bottom_inset) {
    // As wide as the panel between the two limits, centred (overhanging a narrower panel).
    const double width = std::clamp(size.width(), LABEL_AREA_MIN_WIDTH, LABEL_AREA_MAX_WIDTH);
    // A width of 600 gives a band of 500 at x 50; a width of 260 gives 300 at x -20. In a height
    // of 618 the details start at 498, and the names, inset by the details' 120, at 438.
    return QRectF((size.width() - width) / 2, size.height() - bottom_inset - height, width, height);
}

void InfoPanelFileView::resize_subviews_with_old_size(const QSizeF&) {
    const QSizeF size = platform::frame(this).size();
    if (preview_)
        platform::set_frame(preview_, preview_frame(size));
    if (details_band_)
        platform::set_frame(details_band_, band_frame(size, GENERAL_CONTAINER_OPEN_HEIGHT, 0));
    if (names_band_)
        platform::set_frame(names_band_, band_frame(size, MAIN_LABEL_CONTAINER_HEIGHT,
                                                    GENERAL_CONTAINER_OPEN_HEIGHT));
}

PreviewImageView::PreviewImageView(QWidget* parent) : QWidget(parent) {
    // Nothing dropped on the preview changes it.
    setAcceptDrops(false);
}

void PreviewImageView::set_image(const QImage& image) {
    image_ = image;
    update();
}

QSize PreviewImageView::pixel_size() const {
    const qreal ratio = devicePixelRatioF();
    // Until the widget has been given a size, its width and height are only Qt's defaults, so a
    // fixed side is used: 800 points at ratio 2 ask for 1600 pixels.
    if (width() <= 0 || height() <= 0 || !testAttribute(Qt::WA_Resized))
        return QSize(int(std::ceil(kUnlaidSide * ratio)), int(std::ceil(kUnlaidSide * ratio)));
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

QSize PreviewImageView::pixel_size_asked() {
    asked_ = pixel_size();
    return asked_;
}

void PreviewImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize now = pixel_size();
    // Growth in either direction counts. The remembered size is cleared before the handler runs,
    // so that a handler which asks again leaves a new size in place; until someone asks, further
    // resizes stay silent.
    if (asked_.isValid() && (now.width() > asked_.width() || now.height() > asked_.height())) {
        asked_ = QSize();
        if (grown_)
            grown_();
    }
}

QRectF PreviewImageView::image_rect() const {
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF own = image_.deviceIndependentSize();
    // Small pictures are enlarged too: 100 by 50 in a 400 by 400 view becomes 400 by 200, drawn at
    // y 100.
    const QSizeF fitted = own.scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void PreviewImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image_rect(), image_);
}
