/*
 * Implements two action kinds for tests and the scopes that plug them into VantlerletItem. While a
 * scope lives, its reader turns records into SampleAction or RecordedAction objects. Its
 * destructor installs an empty reader whatever was set earlier, so scopes should follow one
 * another, not nest.
 */
#include "support/sample_action.h"

SampleAction::SampleAction() {
    start_observing();
    set_text(QStringLiteral(""));
    set_number(0);
    set_flag(false);
}

QStringList SampleAction::key_paths() const {
    return {QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("flag")};
}

RecordedAction::RecordedAction(const ActionRecord& record)
    : identifier_(record.value(QStringLiteral("identifier")).toString()) {
    // The identifier has its own field, so a record with "identifier" and "text" leaves only
    // "text" in keys_.
    for (const QString& key : record.keys())
        if (key != u"identifier")
            keys_.append(key);
    // A name without a declared property becomes a dynamic property, so unknown settings are kept
    // too.
    for (const QString& key : keys_)
        setProperty(key.toUtf8().constData(), record.value(key));
}

namespace sample_actions {

std::shared_ptr<SampleAction> make(const QString& text, int number) {
    auto a = std::make_shared<SampleAction>();
    a->set_text(text);
    a->set_number(number);
    return a;
}

ReaderScope::ReaderScope() {
    VantlerletItem::set_action_reader([](const ActionRecord& record) -> VantlerActionPtr {
        // A record without an identifier yields an empty string here and is refused as well.
        if (record.value(QStringLiteral("identifier")).toString() != SampleAction::Identifier)
            throw ActionRecordError("This should not be happening");
        auto a = std::make_shared<SampleAction>();
        a->assign_from_h(record);
        return a;
    });
}

ReaderScope::~ReaderScope() {
    VantlerletItem::set_action_reader({});
}

} // namespace sample_actions

namespace sample_actions {

AnyKindReaderScope::AnyKindReaderScope() {
    VantlerletItem::set_action_reader([](const ActionRecord& record) -> VantlerActionPtr {
        if (record.value(QStringLiteral("identifier")).toString().isEmpty())
            throw ActionRecordError("This should not be happening");
        return std::make_shared<RecordedAction>(record);
    });
}

AnyKindReaderScope::~AnyKindReaderScope() {
    VantlerletItem::set_action_reader({});
}

} // namespace sample_actions
