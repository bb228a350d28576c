#pragma once
// The sheet that asks for the name and the icon of a preset or a group: a window-modal dialog on
// the given window with a title, a pop-up of icons, a name field, OK and Cancel. It reads and
// writes no preset; on OK it hands the typed name (as typed) and the chosen icon name to the
// caller's callback, after the sheet is gone; on Cancel, Escape or closing the window nothing is
// called. An entry whose icon is not among those offered opens with none chosen; OK then hands
// back its own icon name unchanged.
#include "app/controllers/vantlerlet_available_icons.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The sheet window and its elements.
class NameWithIconPickerLayout : public QDialog {
    Q_OBJECT
public:
    static constexpr int WIDTH = 370;
    static constexpr int HEIGHT = 174;

    NameWithIconPickerLayout(const QList<IconRecord>& icons, QWidget* parent);

    QLabel* title_label() const { return title_label_; }
    QComboBox* icon_pop_up_button() const { return icon_pop_up_button_; }
    QLineEdit* name_field() const { return name_field_; }
    QPushButton* confirm_button() const { return confirm_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

protected:
    static constexpr int title_spacing = 37;
    static constexpr int label_width = 78;
    static constexpr int top_and_bottom_bar_height = 35;
    static constexpr int button_width = 100;
    static constexpr int field_width = 259;
    static constexpr int row_spacing = 38;
    static constexpr int label_x = 18;
    static constexpr int label_to_field_spacing = 5;

private:
    QLabel* title_label_;
    QComboBox* icon_pop_up_button_;
    QLineEdit* name_field_;
    QPushButton* confirm_button_;
    QPushButton* cancel_button_;
};

class NameWithIconPicker : public QObject {
    Q_OBJECT
public:
    // The sheet's own return codes: the reverse of Qt's Accepted and Rejected, so the dialog's
    // result is always translated, never passed on.
    static constexpr int CONFIRM_PRESSED = 0;
    static constexpr int CANCEL_PRESSED = 1;

    struct Options {
        QString title;
        QString name;
        QString icon_name = QStringLiteral("cubeItem");
        QList<IconRecord> available_icons;
        QWidget* window = nullptr;
    };
    using Callback = std::function<void(const QString& name, const QString& icon_name)>;

    // Missing title and name default to "New Vantlerlet" (translated).
    explicit NameWithIconPicker(Options options);
    ~NameWithIconPicker() override;

    // Shows the sheet and returns at once. The picker deletes itself when the sheet has ended.
    void prompt(Callback callback);

    NameWithIconPickerLayout* sheet_layout() const { return sheet_layout_; }
    // The sheet's result translated into the codes above.
    static int return_code_for(int dialog_result);

    // The picker whose sheet is open, if any (the newest).
    static NameWithIconPicker* open_picker();

private:
    void confirm();
    void cancel();
    void sheet_ended(int code);

    Options options_;
    Callback callback_;
    QPointer<NameWithIconPickerLayout> sheet_layout_;
    bool ended_ = false;
};
