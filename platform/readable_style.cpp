#include "platform/readable_style.h"

#include "platform/readable_colors.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform {

namespace {

// What the edge of a control needs against what it stands on.
constexpr double kEdgeContrast = 3.0;

class ReadableStyle : public QProxyStyle {
public:
    explicit ReadableStyle(QStyle* base) : QProxyStyle(base) {
        setObjectName(QString::fromLatin1(kName));
    }
    static constexpr const char* kName = "platform_readable_style";

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_FrameLineEdit && element != PE_IndicatorCheckBox &&
            element != PE_IndicatorRadioButton)
            return;
        // A focused field shows the highlight the style gives it.
        if (element == PE_FrameLineEdit && (option->state & State_HasFocus))
            return;
        const QColor ground = option->palette.color(QPalette::Window);
        // The style draws the edge a shade darker than the window.
        const QColor own = ground.darker(140);
        if (contrast(own, ground) >= kEdgeContrast)
            return;
        QColor edge = readable_on(own, ground, kEdgeContrast);
        if (!(option->state & State_Enabled))
            edge = composited(QColor(edge.red(), edge.green(), edge.blue(), 128), ground);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(r.adjusted(1, 1, -1, -1));
        else
            painter->drawRoundedRect(r, 2, 2);
        painter->restore();
    }
};

} // namespace

void install_readable_style() {
    QStyle* current = QApplication::style();
    if (!current || current->objectName() == QLatin1String(ReadableStyle::kName))
        return;
    // Only the style whose edges are known to fade on a dark window.
    if (current->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    QApplication::setStyle(new ReadableStyle(QStyleFactory::create(current->name())));
}

} // namespace platform
