// The presets file against damage: whatever the store could not read of it survives the next
// save, in its place or in the copy set aside before anything was written over it.
#include "robustness/hostile_input.h"

#include "app/lib/undo_manager.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/json_to_vantlerlets_converter.h"
#include "app/models/presets_alerts.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/notification_center.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the alerts of a damaged file off the screen.
struct SilentAlerts : PresetsAlerts {
    // The presenter is shared by the whole process, so this object has to outlive every store that
    // may raise an alert.
    SilentAlerts() { PresetsAlerts::set_presenter(this); }
    ~SilentAlerts() override { PresetsAlerts::set_presenter(nullptr); }
    void presets_file_set_aside(const QString&, const QString&) override {}
    void presets_file_kept_unchanged(const QString&, const QString&) override {}
};

} // namespace

// Each round loads a damaged file, adds a group and saves, then looks for the damaged bytes in the
// file or in the copy set aside.
TEST(Robustness, APresetsFileReadOnlyInPartIsNeverLostToTheNextSave) {
    const QByteArray sample =
        *VantlerletPersistenceStore::vantlerlets_to_json(BuiltinVantlerlets().all());
    SilentAlerts alerts;
    LogCapture quiet;
    int failed_reads = 0;
    const auto token = platform::NotificationCenter::default_center().add_observer(
        &failed_reads, JsonToVantlerletsConverter::JSONToVantlerletConversionFailed,
        [&](const platform::Notification&) { ++failed_reads; });
    // One mutator serves all 40 rounds, so input #12 comes up again only when the rounds before it
    // are run too.
    hostile::Mutator mutator(7);
    for (int i = 0; i < 40; ++i) {
        const QByteArray damaged = mutator.mutate(sample);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Vantlerlets.vantlerlets"));
        hostile::write_bytes(file, damaged);
        // The counter runs on across rounds, so a round is judged by the difference: 3 before and
        // 4 after means this file was not read whole.
        const int failures_before = failed_reads;
        const std::string what = "presets file #" + std::to_string(i);
        (void)hostile::survive(what, [&] {
            VantlerletPersistenceStore store(dir.path());
            store.initialize();
            // Gives the save something the damaged file does not hold, so writing over it would
            // change its bytes.
            store.root_vantlerlet_group()->add_child(
                VantlerletGroup::create(QStringLiteral("new")));
            store.save();
            // Damage that still loads without a reported failure is not compared, since nothing is
            // known to be lost then.
            const bool read_whole = failed_reads == failures_before;
            if (!read_whole) {
                const bool kept_in_place = contents(file) == damaged;
                const bool set_aside = !store.set_aside_path().isEmpty() &&
                                       contents(store.set_aside_path()) == damaged;
                EXPECT_TRUE(kept_in_place || set_aside) << what;
            }
            return hostile::Outcome{read_whole, {}};
        });
        // Runs what the store left pending while the temporary directory still exists.
        test_env::spin_events();
        // The undo manager is shared, so actions recorded in this round must not reach the next.
        UndoManager::undo_manager().remove_all_actions();
    }
    // The observer refers to the local counter, so it has to go before the test returns.
    platform::NotificationCenter::default_center().remove_token(token);
}
