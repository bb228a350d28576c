/*
 * Builds a surface filled by a file well, with a fixed-size group of image and label floating in
 * its centre. layout() nests the views by name, and each view's style method runs with that view
 * as the current one to set its size, position and behaviour. The public methods fetch the views
 * by the same names and pass the delegate and the animation calls on to them.
 */
#include "app/layouts/files/drop_zone_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/views/file_well_view.h"
#include "app/views/files_pane_resources.h"
#include "app/views/pulsating_image_view.h"
#include "platform/localized_string.h"

#include <QLabel>

namespace {
constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;
// The group keeps this size whatever the size of the well; the image and the label are placed by
// arithmetic on these two numbers.
constexpr double kGroupWidth = 400;
constexpr double kGroupHeight = 180;
} // namespace

// The nesting matters to the styles: container_style() measures its superview, so the group has to
// be added within the well.
void DropZoneLayout::layout() {
    set_root(
        create<ContainerView>(QStringLiteral("container_box"), [this] { container_box_style(); }));
    add<FileWellView>(QStringLiteral("file_well_view"), [this] { file_well_view_style(); });
    within(get_view(QStringLiteral("file_well_view")), [this] {
        add<ContainerView>(QStringLiteral("container"), [this] { container_style(); });
        within(get_view(QStringLiteral("container")), [this] {
            add<PulsatingImageView>(QStringLiteral("drag_image"), [this] { drag_image_style(); });
            add<QLabel>(QStringLiteral("drag_label"), [this] { drag_label_style(); });
        });
    });
}

// Asking for view() first makes sure the layout has been built before the well is looked up by
// name. The names here must match those used in layout().
FileWellView* DropZoneLayout::file_well_view() {
    view();
    return get_view_as<FileWellView>(QStringLiteral("file_well_view"));
}

PulsatingImageView* DropZoneLayout::drag_image() {
    view();
    return get_view_as<PulsatingImageView>(QStringLiteral("drag_image"));
}

void DropZoneLayout::set_file_well_delegate(FileWellDelegate* delegate) {
    file_well_view()->set_delegate(delegate);
}

// Goes through drag_image(), so it can be called before anything else has asked for the view.
void DropZoneLayout::start_animating() {
    drag_image()->start_animating();
}

void DropZoneLayout::stop_animating() {
    drag_image()->stop_animating();
}

void DropZoneLayout::container_box_style() {
    set_resizing_mask(kSizable);
    set_size(2000, 2000);
    auto* box = static_cast<ContainerView*>(current());
    Theme::follow(box, [box] { box->set_background_color(Theme::control_background_color()); });
    current()->setObjectName(QStringLiteral("drop_zone"));
}

void DropZoneLayout::file_well_view_style() {
    set_resizing_mask(kSizable);
    set_size(platform::Length::percent(100), platform::Length::percent(100));
}

// The four flexible margins share out later size changes, so the group stays centred without being
// placed again. The origin computed here is the starting point: in a well of 2000 by 2000 it is
// (2000 - 400) / 2 = 800 across and (2000 - 180) / 2 = 910 up or down.
void DropZoneLayout::container_style() {
    set_resizing_mask(platform::ViewMinXMargin | platform::ViewMaxXMargin |
                      platform::ViewMinYMargin | platform::ViewMaxYMargin);
    set_size(kGroupWidth, kGroupHeight);
    const QRectF well = platform::frame(platform::superview(current()));
    set_origin_x((well.width() - kGroupWidth) / 2);
    set_origin_y((well.height() - kGroupHeight) / 2);
}

// The image is 200 points high in a group of 180, so it deliberately reaches past the group. Its
// frame starts at x = (400 - 200) / 2 = 100 and y = 180 - 200 + 30 = 10, and so ends at 210, 30
// points beyond the group's height.
void DropZoneLayout::drag_image_style() {
    set_resizing_mask(platform::ViewMinXMargin | platform::ViewMaxXMargin |
                      platform::ViewMinYMargin);
    auto* image = static_cast<PulsatingImageView*>(current());
    load_files_pane_resources();
    image->set_image(image_named(QStringLiteral("drag_area")));
    set_size(200, 200);
    image->setAcceptDrops(false); // drags over the image reach the well behind it
    // Centred across the group's top, then raised 30 points.
    set_frame((kGroupWidth - 200) / 2, kGroupHeight - 200 + 30, 200, 200);
}

void DropZoneLayout::drag_label_style() {
    set_resizing_mask(platform::ViewMinXMargin | platform::ViewMaxXMargin |
                      platform::ViewMinYMargin);
    auto* label = static_cast<QLabel*>(current());
    label->setAutoFillBackground(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAcceptDrops(false);
    regular_font();
    label->setText(platform::localized("Drag file(s) here"));
    // The fit has to come after the font and the text are set, and the width is read only after
    // the fit. A label 120 points wide then starts at x = (400 - 120) / 2 = 140.
    size_to_fit();
    const double width = platform::frame(label).width();
    set_origin_x((kGroupWidth - width) / 2);
    set_origin_y(0);
}
