#pragma once
// An action editor as a chain item shows it: made by the editor factory over a fresh action of a
// kind, its form filling a body as wide as asked and as high as the editor's item less the
// header, in a shown window of its own. Counts the action's change announcements.
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "platform/notification_center.h"
#include "platform/view_geometry.h"
#include "support/qt_printers.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

namespace editor_fixtures {

constexpr int kHeaderHeight = 34;

class Host {
public:
    explicit Host(const QString& identifier, double width = 320)
        : Host(VantlerActionLayout::VantlerActionPtr(
                   VantlerActionFactory::action_for_identifier(identifier)),
               width) {}
    Host(VantlerActionLayout::VantlerActionPtr action, double width = 320)
        : action_(std::move(action)), editor_(VantlerLayoutFactory::layout_for_action(action_)) {
        platform::NotificationCenter::default_center().add_observer(
            this, VantlerAction::VantlerActionDidUpdateNotification,
            [this](const platform::Notification& n) {
                if (n.object.value<QObject*>() == action_.get())
                    ++announcements;
            });
        window_ = std::make_unique<QWidget>();
        platform::set_frame(window_.get(), QRectF(0, 0, width, form_height()));
        // The form is built at zero size and then given its place, as a chain item does.
        QWidget* form = editor_->view();
        platform::add_subview(window_.get(), form);
        platform::set_frame(form, QRectF(0, 0, width, form_height()));
        platform::set_autoresizing_mask(form,
                                        platform::ViewWidthSizable | platform::ViewHeightSizable);
        window_->show();
    }
    ~Host() { platform::NotificationCenter::default_center().remove_observer(this); }

    double form_height() const { return editor_->vantler_height() - kHeaderHeight; }
    void set_width(double width) {
        platform::set_frame(window_.get(), QRectF(0, 0, width, form_height()));
    }

    VantlerAction& action() { return *action_; }
    QVariant setting(const char* key) const { return action_->property(key); }
    VantlerActionLayout& editor() { return *editor_; }
    template <class T = QWidget> T* element(const char* id) {
        return editor_->element<T>(QString::fromLatin1(id));
    }
    QWidget* window() { return window_.get(); }
    QWidget* form() { return editor_->view(); }
    // The element's rectangle in the form, in Qt's coordinates (top-left origin).
    QRect rect_of(const char* id) { return element(id)->geometry(); }

    // The new name the action gives `path` now.
    QString preview(const QString& path) {
        return action_->vantler()->stringByRenamingItemAtPath(path, 0);
    }

    // Types into a field as the user does, over its whole text (the empty text erases it).
    void type(const char* id, const QString& text) {
        auto* field = element<QLineEdit>(id);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    int announcements = 0;

private:
    VantlerActionLayout::VantlerActionPtr action_;
    std::unique_ptr<VantlerActionLayout> editor_;
    std::unique_ptr<QWidget> window_;
};

} // namespace editor_fixtures
