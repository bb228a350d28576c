/*
 * Gives a QLineEdit a Formatter that reads, writes and colours its text. The state sits in a
 * FieldFormatting child of the field, which set_formatter() and on_formatter_changed() create when
 * needed and the other functions only look up, treating a field without one as plain text. User
 * edits reach the child through textEdited; values set by the program go through
 * show_field_value(), which updates the look itself. Both paths end in show_look(), which changes
 * the palette and tool tip.
 */
#include "platform/text_field_formatter.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

#include <vector>

namespace platform {

namespace {

// FieldFormatting has no Q_OBJECT, so findChild() cannot tell it from another QObject by type. The
// name alone identifies it, and no other direct child of the field may use it.
const char* const kName = "platform_field_formatting";

// What a field keeps of its formatter; a hidden child, so it goes with the field.
class FieldFormatting : public QObject {
public:
    explicit FieldFormatting(QLineEdit* field) : QObject(field), field_(field) {
        setObjectName(QLatin1String(kName));
        QObject::connect(field, &QLineEdit::textEdited, this,
                         [this](const QString& text) { show_look_for_typed(text); });
    }

    void set(std::shared_ptr<const Formatter> f) {
        formatter_ = std::move(f);
        QVariant value;
        // Text already in the field is read with the new formatter. If it is refused, the look is
        // that of an empty value, not the error look, which waits for typing.
        const bool read = formatter_ && formatter_->getObjectValue(&value, field_->text(), nullptr);
        show_look_for_value(read ? value : QVariant());
        // A copy, since a handler may register another one and so reallocate handlers_ during the
        // loop. Receivers that were destroyed have become null and are skipped.
        auto handlers = handlers_;
        for (auto& [receiver, handler] : handlers)
            if (receiver)
                handler();
    }

    // Typed text in the colour of the value it reads as, or in the error look when refused.
    void show_look_for_typed(const QString& text) {
        if (!formatter_) {
            show_look(std::nullopt, QString());
            return;
        }
        QVariant value;
        QString error;
        if (formatter_->getObjectValue(&value, text, &error))
            show_look_for_value(value);
        else
            show_look(QColor(Qt::red), error);
    }

    // A value shown in the field: the formatter's colour for it, never the error look.
    void show_look_for_value(const QVariant& value) {
        show_look(formatter_
                      ? formatter_->attributedStringForObjectValue(value, {}).attributes.foreground
                      : std::nullopt,
                  QString());
    }

    void show_look(const std::optional<QColor>& colour, const QString& tip) {
        if (!field_)
            return;
        // The field's own palette is kept aside while a colour is shown and given back after.
        if (colour) {
            // Saved only on the first change. If red is followed by blue, a second save would keep
            // red as the field's own colour.
            if (!altered_)
                base_palette_ = field_->palette();
            altered_ = true;
            QPalette p = base_palette_;
            p.setColor(QPalette::Text, *colour);
            if (field_->palette() != p)
                field_->setPalette(p);
        } else if (altered_) {
            altered_ = false;
            field_->setPalette(base_palette_);
        }
        // Compared with the last tip set here, which starts empty, so a field that has shown no
        // error keeps its own tool tip.
        if (tip != tip_)
            field_->setToolTip(tip);
        tip_ = tip;
    }

    std::shared_ptr<const Formatter> formatter_;
    QPointer<QLineEdit> field_;
    QPalette base_palette_;
    bool altered_ = false;
    QString tip_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> handlers_;
};

FieldFormatting* find(const QLineEdit* field) {
    return field ? field->findChild<FieldFormatting*>(QLatin1String(kName),
                                                      Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// Returns the one child of the field, making it on first use. The field must not be null; as its
// parent, it owns and deletes the child.
FieldFormatting* attach(QLineEdit* field) {
    if (FieldFormatting* f = find(field))
        return f;
    return new FieldFormatting(field);
}

} // namespace

void set_formatter(QLineEdit* field, std::shared_ptr<const Formatter> formatter) {
    if (!field)
        return;
    // A null formatter takes the formatting away, but the child and its registered handlers stay.
    attach(field)->set(std::move(formatter));
}

std::shared_ptr<const Formatter> formatter(const QLineEdit* field) {
    const FieldFormatting* f = find(field);
    return f ? f->formatter_ : nullptr;
}

bool read_field_text(const QLineEdit* field, const QString& text, QVariant* value, QString* error) {
    // Holding a shared pointer keeps the formatter alive through the call even if the field is
    // given another.
    if (const std::shared_ptr<const Formatter> f = formatter(field)) {
        if (!f->getObjectValue(value, text, error))
            return false;
        // On both paths a null string becomes an empty, non-null one, so callers meet a single
        // form of empty text.
        if (value && value->metaType().id() == QMetaType::QString && value->toString().isNull())
            *value = QStringLiteral("");
        return true;
    }
    if (value)
        *value = text.isNull() ? QStringLiteral("") : text;
    return true;
}

void show_field_value(QLineEdit* field, const QVariant& value) {
    if (!field)
        return;
    QString text;
    if (const std::shared_ptr<const Formatter> f = formatter(field))
        text = value.isValid() ? f->stringForObjectValue(value) : QString();
    else
        text = value.isValid() && !value.isNull() ? value.toString() : QString();
    // setText() moves the cursor and drops the selection and undo history, so equal text is left
    // alone.
    if (field->text() != text)
        field->setText(text);
    // setText() does not emit textEdited, so the look has to be updated here, also when the text
    // stayed the same.
    if (FieldFormatting* f = find(field))
        f->show_look_for_value(value);
}

void present_field_error(QLineEdit* field, const QString& error) {
    // An empty text would make QToolTip hide a tip that is showing.
    if (!field || error.isEmpty())
        return;
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), error, field);
}

void on_formatter_changed(QLineEdit* field, QObject* receiver, std::function<void()> handler) {
    if (!field)
        return;
    // Attaches even without a formatter, so a handler can be registered before the first
    // set_formatter(). It is not called on registration.
    attach(field)->handlers_.emplace_back(receiver, std::move(handler));
}

} // namespace platform
