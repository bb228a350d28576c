/*
 * Builds a transform that numbers the files at random, sized by how many are loaded at that
 * moment, and prompts a fresh draw once a batch has ended.
 */
#include "app/models/vantler_actions/random_numbers_action.h"

#include "app/core/loaded_files.h"
#include "app/lib/thread_helpers.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/numerize_vantler.h"

using namespace setting_values;

RandomNumbersAction::RandomNumbersAction() {
    start_observing();
    set_num_digits(1);
    set_random_string_format(0);
    set_file_part(0);
}

QStringList RandomNumbersAction::key_paths() const {
    return {QStringLiteral("numbering_mode"), QStringLiteral("num_digits"),
            QStringLiteral("prefix_suffix_text"), QStringLiteral("random_string_format"),
            QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> RandomNumbersAction::vantler() {
    // The count is fixed here, so files loaded afterwards are covered only by a newly built
    // transform.
    const quint64 count = LoadedFiles::current().loaded_file_count();
    qint64 digits = integer_or(num_digits(), 1);
    // Without this, the unsigned cast below would turn -1 into an enormous digit count. A stored 0
    // is passed on unchanged.
    if (digits < 0)
        digits = 1;
    auto t = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(
        count, static_cast<quint64>(digits), text(prefix_suffix_text()).value_or(QString()),
        string_format_or_default(random_string_format()));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

// The setter is posted, not called directly, so it runs on the main thread even when the batch
// ends on another one.
void RandomNumbersAction::renaming_finished(platform::UndoManager*) {
    // Announcing the same count again draws new numbers for the next batch.
    ThreadHelpers::post_to_main_thread(this, [this] { set_num_digits(num_digits()); });
}
