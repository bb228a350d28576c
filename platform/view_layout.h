#pragma once
// Declarative view layouts. A layout class lists its elements by identifier in `layout()`; each
// element is styled by one method (by convention named after the identifier with "_style"), which
// runs while that element is the current element, right after the element is created and before
// the next one is added. A layout may itself be an element of another layout: its root view is
// placed and looking up its identifier answers the layout. The root view is built on the first
// request and kept. Frames are those of view_geometry.h (points, or percentages of the
// superview's size).
#include "platform/view_geometry.h"

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform {

// A length in points, or a percentage of the superview's matching size, with an optional offset
// in points ("100% - 31").
struct Length {
    Length(double points_value) : points(points_value) {} // NOLINT: points are the usual case
    static Length percent(double p, double offset = 0) {
        Length l(offset);
        l.is_percent = true;
        l.percentage = p;
        return l;
    }
    double resolve(double super_size) const {
        return is_percent ? super_size * percentage / 100.0 + points : points;
    }
    double points = 0;
    bool is_percent = false;
    double percentage = 0;
};

class Layout : public QObject {
    Q_OBJECT
public:
    struct Element {
        QWidget* view = nullptr;
        Layout* layout = nullptr;
        explicit operator bool() const { return view || layout; }
    };

    explicit Layout(QObject* parent = nullptr);
    ~Layout() override;

    // The root view, built with its elements on the first call.
    QWidget* view();
    bool is_built() const { return built_; }

    // Called by a swap that puts this layout's view on screen; nothing by default.
    virtual void refresh() {}
    virtual bool responds_to_refresh() const { return false; }

    Element get(const QString& identifier) const;
    QWidget* get_view(const QString& identifier) const;
    template <class T> T* get_view_as(const QString& identifier) const {
        return qobject_cast<T*>(get_view(identifier));
    }
    template <class L> L* get_layout(const QString& identifier) const {
        return dynamic_cast<L*>(get(identifier).layout);
    }

    // The element whose style is running (in the innermost layout being built), and its layout.
    static QWidget* current_element();
    static Layout* current_layout();
    // The same for a helper that can only run inside a style: a call from anywhere else is a
    // programming error and throws.
    static QWidget* required_current_element();
    // The element of the innermost layout being built with this identifier; throws when none.
    static QWidget* required_view(const QString& identifier);

protected:
    // The root view; a layout that names one of its elements as the root returns nullptr here
    // and calls set_root().
    virtual QWidget* make_root();
    virtual void layout() = 0;
    // Runs once the elements are built and placed; nothing by default.
    virtual void layout_finished() {}

    using Style = std::function<void()>;

    // Creates a view, registers it, adds it to the current container (the root, or the element
    // given to within()) and runs its style.
    template <class T, class... Args>
    T* add(const QString& identifier, Style style, Args&&... args) {
        T* v = new T(std::forward<Args>(args)...);
        register_view(identifier, v, true, std::move(style));
        return v;
    }
    // The same without placing the view anywhere.
    template <class T, class... Args>
    T* create(const QString& identifier, Style style, Args&&... args) {
        T* v = new T(std::forward<Args>(args)...);
        register_view(identifier, v, false, std::move(style));
        return v;
    }
    // Adds or creates a child layout; its root view is styled.
    template <class L, class... Args>
    L* add_layout(const QString& identifier, Style style, Args&&... args) {
        L* l = new L(std::forward<Args>(args)...);
        register_layout(identifier, l, true, std::move(style));
        return l;
    }
    template <class L, class... Args>
    L* create_layout(const QString& identifier, Style style, Args&&... args) {
        L* l = new L(std::forward<Args>(args)...);
        register_layout(identifier, l, false, std::move(style));
        return l;
    }
    // Registers an existing view (placed in the current container when `place` is true).
    void register_view(const QString& identifier, QWidget* v, bool place, Style style);
    void register_layout(const QString& identifier, Layout* l, bool place, Style style);

    // Elements added inside `children` go into `container`.
    void within(QWidget* container, const std::function<void()>& children);
    void set_root(QWidget* root);

    // Placement of the current element (inside a style).
    QWidget* current() const;
    void set_frame(double x, double y, double w, double h);
    void set_size(Length w, Length h);
    void set_width(Length w);
    void set_height(Length h);
    void set_origin_x(double x);
    void set_origin_y(double y);
    void set_resizing_mask(unsigned mask);
    // Its left edge `gap` right of the sibling's right edge; the size is kept.
    void place_right_of(const QString& sibling, double gap);
    void size_to_fit();

private:
    void run_style(QWidget* element, const Style& style);
    QSizeF container_size(QWidget* element) const;

    bool built_ = false;
    QPointer<QWidget> root_;
    std::vector<QPointer<QWidget>> owned_views_;
    QHash<QString, Element> elements_;
    QWidget* container_ = nullptr;
};

// A menu described in code, built once on the first request. A title becomes an item with that
// title (an "&" in it shows as itself), no action and no shortcut.
class MenuLayout : public QObject {
    Q_OBJECT
public:
    explicit MenuLayout(QObject* parent = nullptr);
    ~MenuLayout() override;
    QMenu* menu();

protected:
    virtual void layout() = 0;
    QAction* add_item(const QString& title);
    QAction* add_separator();
    QMenu* current_menu() const { return menu_; }

private:
    QPointer<QMenu> menu_;
    bool built_ = false;
};

} // namespace platform
