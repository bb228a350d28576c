#pragma once
// A frame in the desktop's highlight colour around a control while it has the keyboard focus,
// for controls that draw no focus of their own (lists, tables, capsules, labels one can select
// from): drawn over the control, so it shows over what a scroll area draws too; clicks go
// through it.
class QWidget;

namespace platform {

// The frame is drawn around `around` (the control itself by default: a list inside a scroll area
// is framed by the area).
void show_focus_frame(QWidget* control, QWidget* around = nullptr);
// The frame of `control`, or nullptr; it is shown exactly while the control has the focus.
QWidget* focus_frame_of(const QWidget* around);

} // namespace platform
