#include "app/layouts/chain/vantler_action_layout.h"

#include "platform/font_growth.h"
#include "platform/key_view_loop.h"
#include "platform/view_geometry.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Controls of one line: the tallest of them is still well under this many points for each unit
// of font growth. Taller elements (token fields, tables) keep the height they were given, grown
// with the rows.
constexpr double kOneLineLimit = 48;
struct Placed {
    QWidget* element;
    double x;
    double width;
    double top;
    double height;
};
} // namespace

int VantlerActionLayout::item_height() const {
    const double body = std::max(0, vantler_height() - kHeaderHeight);
    const double grown = grown_body_ > 0 ? grown_body_ : body * platform::font_growth();
    return kHeaderHeight + int(std::ceil(grown));
}

void VantlerActionLayout::layout_finished() {
    growth_ = platform::font_growth();
    // At the font the forms were drawn for, every form stays exactly as it was built.
    if (growth_ <= 1.0)
        return;
    QWidget* form = view();
    const bool flipped = platform::is_flipped(form);
    const double form_height = platform::frame(form).height();
    const double designed_body = std::max(0, vantler_height() - kHeaderHeight);
    double designed_bottom = 0;
    double grown_bottom = 0;
    std::vector<Placed> placed;
    for (QWidget* element : platform::subviews(form)) {
        const QRectF f = platform::frame(element);
        // Distances from the form's top edge, which every row keeps as the form is resized.
        const double top = flipped ? f.y() : form_height - (f.y() + f.height());
        designed_bottom = std::max(designed_bottom, top + f.height());
        const double centre = top + f.height() / 2;
        const int needed = element->sizeHint().height();
        double height = f.height();
        if (needed > height && needed <= kOneLineLimit * growth_)
            height = needed;
        else if (needed > 0 && height > 1.5 * needed)
            height *= growth_;
        const double new_top = std::max(0.0, std::round(centre * growth_ - height / 2));
        grown_bottom = std::max(grown_bottom, new_top + height);
        // A push button of a fixed width gets the width its grown title needs.
        double width = f.width();
        if (qobject_cast<QPushButton*>(element) &&
            !(platform::autoresizing_mask(element) & platform::ViewWidthSizable))
            width = std::max(width, double(element->sizeHint().width()));
        placed.push_back(Placed{element, f.x(), width, new_top, height});
    }
    for (const Placed& p : placed) {
        const double y = flipped ? p.top : form_height - p.top - p.height;
        const QRectF grown(p.x, y, p.width, p.height);
        if (grown != platform::frame(p.element))
            platform::set_frame(p.element, grown);
    }
    // The form is as tall as its grown rows, with the room below them it was drawn with, grown.
    grown_body_ = std::max(designed_body * growth_,
                           grown_bottom + std::max(0.0, designed_body - designed_bottom) * growth_);
}

QWidget* VantlerActionLayout::make_root() {
    return new platform::KeyViewLoopView();
}

QWidget* VantlerActionLayout::next_key_view(QWidget* control) {
    auto* loop = qobject_cast<platform::KeyViewLoopView*>(view());
    return loop ? loop->next_key_view(control) : nullptr;
}

QWidget* VantlerActionLayout::previous_key_view(QWidget* control) {
    auto* loop = qobject_cast<platform::KeyViewLoopView*>(view());
    return loop ? loop->previous_key_view(control) : nullptr;
}

void VantlerActionLayout::set_next_key_view(QWidget* control, QWidget* next) {
    if (auto* loop = qobject_cast<platform::KeyViewLoopView*>(view()))
        loop->set_next_key_view(control, next);
}

void VantlerActionLayout::close_key_view_loop(const QList<QWidget*>& controls) {
    for (qsizetype i = 0; i < controls.size(); ++i)
        set_next_key_view(controls[i], controls[(i + 1) % controls.size()]);
}
