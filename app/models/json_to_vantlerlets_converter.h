#pragma once
// Reads a presets document into tree entries, one top-level entry at a time. Unreadable entries
// are skipped; one failure notice is posted per read, after the readable entries were handed
// over. Make a fresh converter for each document.
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantlerlet.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class JsonToVantlerletsConverter : public QObject, public NotifierAndListener {
    Q_OBJECT
public:
    inline static const QString& JSONToVantlerletConversionFailed =
        notification_names::JSONToVantlerletConversionFailed;

    struct Result {
        int delivered = 0;
        // Top-level entries that could not be read (or that the callback refused).
        int failed = 0;
        // The text is missing, is not JSON or holds no list of entries.
        bool unusable = false;
        // Why it is unusable, in words for the user ("it is empty").
        QString problem;
        bool ok() const { return failed == 0 && !unusable; }
    };

    using EntryCallback = std::function<void(const VantlerletPtr&)>;

    // Calls `callback` with each readable top-level entry (no parent yet), in document order.
    Result vantlerlets_from_json(const std::optional<QString>& text, const EntryCallback& callback);

    // Posts no failure notice: the caller tells the user itself, naming the file.
    void set_announces_failures(bool announces) { announces_failures_ = announces; }

private:
    void post_failure();
    bool announces_failures_ = true;
};
