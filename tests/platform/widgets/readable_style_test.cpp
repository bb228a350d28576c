// The edges of text fields and check boxes stand out (3:1) on the window in the dark look too,
// where the Fusion style's own edge, a shade darker than the window, barely shows.
#include "platform/readable_style.h"
#include "support/contrast.h"
#include "support/interface/dark_palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

TEST(ReadableStyle, FieldAndCheckBoxEdgesStandOutOnADarkWindow) {
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "only the Fusion style is given edges";
    platform::install_readable_style();
    platform::install_readable_style(); // once is enough
    const QPalette dark = test_look::dark_palette();
    QWidget window;
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 24);
    auto* box = new QCheckBox(QStringLiteral("Option"), &window);
    box->setGeometry(10, 50, 120, 24);
    window.resize(200, 100);
    window.show();
    const QImage shot = window.grab().toImage();
    const QColor ground = dark.color(QPalette::Window);
    // The field's edge: a band along its top.
    EXPECT_GE(look::strongest_contrast(shot, QRect(20, 10, 80, 2), ground), 3.0);
    // The box's edge: along the top of its indicator.
    const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    EXPECT_GE(look::strongest_contrast(shot, QRect(10, 50 + (24 - side) / 2, side, 2), ground),
              3.0);
}

} // namespace
