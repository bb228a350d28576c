#include "app/models/vantler_actions/numbers_action.h"

#include "app/core/loaded_files.h"
#include "app/lib/thread_helpers.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/numerize_vantler.h"
#include "platform/undo_manager.h"

#include <QPointer>

using namespace setting_values;

NumbersAction::NumbersAction() {
    start_observing();
    set_numbering_mode(0);
    set_string_format(0);
    set_offset(1);
    set_step(1);
    set_file_part(0);
}

QStringList NumbersAction::key_paths() const {
    return {QStringLiteral("step"),
            QStringLiteral("continue_numbering"),
            QStringLiteral("prefix_suffix_text"),
            QStringLiteral("string_format"),
            QStringLiteral("offset"),
            QStringLiteral("numbering_mode"),
            QStringLiteral("operation"),
            QStringLiteral("random_string_format"),
            QStringLiteral("numbering"),
            QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> NumbersAction::vantler() {
    // A stored mode outside the menu's table (5, which would empty the name, included) numbers
    // with single digits; a stored order outside the table keeps the name part first.
    qint64 mode = integer_or(numbering_mode(), 0);
    if (mode < 0 || mode == 5 ||
        mode > static_cast<qint64>(VTNumerizeNumberingModeUppercaseAlphabet))
        mode = 0;
    auto t = Vantler::vantlerForNumberingWithMode(
        static_cast<quint64>(mode), static_cast<quint64>(integer_or(offset(), 1)),
        static_cast<quint64>(integer_or(step(), 1)), text(prefix_suffix_text()).value_or(QString()),
        string_format_or_default(string_format()));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

void NumbersAction::renaming_finished(platform::UndoManager* undo) {
    if (!ThreadHelpers::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(this, [this, undo] { renaming_finished(undo); });
        return;
    }
    if (!truthy(continue_numbering()))
        return;
    const QVariant previous = offset();
    const qint64 count = static_cast<qint64>(LoadedFiles::current().loaded_file_count());
    const quint64 moved = static_cast<quint64>(integer_or(previous, 1)) +
                          static_cast<quint64>(count) * static_cast<quint64>(integer_or(step(), 1));
    set_offset(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(moved)));
    if (!undo)
        return;
    // The undo puts the previous start back and registers nothing, so it cannot be redone. A
    // batch tells its end right after storing its undo step: the start's step joins that one, so
    // the one Undo of the batch puts the files and the start back together.
    QPointer<NumbersAction> self(this);
    undo->register_undo_with_last_group(this, [self, previous] {
        ThreadHelpers::post_to_main_thread(nullptr, [self, previous] {
            if (self)
                self->set_offset(previous);
        });
    });
}
