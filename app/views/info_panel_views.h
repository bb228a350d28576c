#pragma once
// The views of the info panel that Qt has no counterpart for: the one-file view, which keeps its
// preview above and its two bands of details at the bottom as the panel is resized, and the
// image preview, which shows its picture as large as fits, in proportion, and takes no drops.
#include "platform/view_geometry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class InfoPanelFileView : public QWidget, public platform::SubviewResizer {
    Q_OBJECT
public:
    static constexpr double PREVIEW_AREA_MARGIN = 16;
    static constexpr double FILE_PREVIEW_Y_OFFSET = 9;
    static constexpr double LABEL_AREA_MIN_WIDTH = 300;
    static constexpr double LABEL_AREA_MAX_WIDTH = 500;
    static constexpr double GENERAL_CONTAINER_OPEN_HEIGHT = 120;
    static constexpr double MAIN_LABEL_CONTAINER_HEIGHT = 60;

    explicit InfoPanelFileView(QWidget* parent = nullptr);

    // The preview at the top and the two bands, the names' band above the details' band.
    void set_parts(QWidget* preview, QWidget* names_band, QWidget* details_band);

    // The frames the parts take in a view of `size` (top-down).
    static QRectF preview_frame(const QSizeF& size);
    static QRectF band_frame(const QSizeF& size, double height, double bottom_inset);

    void resize_subviews_with_old_size(const QSizeF& old_size) override;

private:
    QPointer<QWidget> preview_;
    QPointer<QWidget> names_band_;
    QPointer<QWidget> details_band_;
};

class PreviewImageView : public QWidget {
    Q_OBJECT
public:
    // The size the picture is asked at before the view has one of its own, in points.
    static constexpr int kUnlaidSide = 800;

    explicit PreviewImageView(QWidget* parent = nullptr);
    void set_image(const QImage& image);
    // The size, in device pixels, a picture is shown at now; it is remembered as the size
    // asked, and growing past it later calls the grown handler.
    QSize pixel_size_asked();
    void set_grown_handler(std::function<void()> handler) { grown_ = std::move(handler); }
    QImage image() const { return image_; }
    // Where the picture is drawn: as large as fits, in proportion, centred.
    QRectF image_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize pixel_size() const;

    QImage image_;
    QSize asked_;
    std::function<void()> grown_;
};
