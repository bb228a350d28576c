#pragma once
// A disclosure triangle: an on/off button drawn as a small triangle pointing right while off and
// down while on. Drawn light on a dark background (a selected row) and dark on a light one.
#include <QAbstractButton>

class DisclosureTriangle : public QAbstractButton {
    Q_OBJECT
public:
    enum class BackgroundStyle { light, dark };

    explicit DisclosureTriangle(QWidget* parent = nullptr);

    BackgroundStyle background_style() const { return background_style_; }
    void set_background_style(BackgroundStyle style);

    QSize sizeHint() const override { return QSize(13, 13); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BackgroundStyle background_style_ = BackgroundStyle::light;
};
