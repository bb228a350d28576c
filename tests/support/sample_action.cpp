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

namespace sample_actions {

std::shared_ptr<SampleAction> make(const QString& text, int number) {
    auto a = std::make_shared<SampleAction>();
    a->set_text(text);
    a->set_number(number);
    return a;
}

ReaderScope::ReaderScope() {
    VantlerletItem::set_action_reader([](const ActionRecord& record) -> VantlerActionPtr {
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
