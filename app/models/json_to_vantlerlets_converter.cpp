/*
 * Turns the "vantlerlet_data" array of a JSON text into entries, handing each to the callback as
 * soon as it is built, and reports the outcome in a Result.
 */
#include "app/models/json_to_vantlerlets_converter.h"

#include "app/lib/logging.h"
#include "app/models/json_parser.h"

#include <QDebug>

void JsonToVantlerletsConverter::post_failure() {
    if (!announces_failures_)
        return;
    post_notification(JSONToVantlerletConversionFailed, static_cast<QObject*>(this));
}

JsonToVantlerletsConverter::Result
JsonToVantlerletsConverter::vantlerlets_from_json(const std::optional<QString>& text,
                                                  const EntryCallback& callback) {
    Result result;
    const auto document = JSONParser::hash_from_json(text);
    // Points into `document`, which must therefore outlive the loop below.
    const nlohmann::ordered_json* data = nullptr;
    if (document && document->is_object()) {
        const auto it = document->find("vantlerlet_data");
        // An empty array passes, giving zero delivered and an ok() result.
        if (it != document->end() && it->is_array())
            data = &*it;
    }
    if (!data) {
        result.unusable = true;
        // The missing text is ruled out first because the next test dereferences it.
        if (!text)
            result.problem = tr("it is not UTF-8 text");
        else if (text->trimmed().isEmpty())
            result.problem = tr("it is empty");
        else if (!document)
            result.problem = tr("it is not JSON text");
        else
            result.problem = tr("it holds no list of Vantlerlets");
        post_failure();
        return result;
    }
    for (const auto& element : *data) {
        // Covers the callback too: if the second of three entries throws, delivered ends at 2 and
        // failed at 1.
        try {
            VantlerletPtr entry = Vantlerlet::entry_from_h(element);
            callback(entry);
            ++result.delivered;
        } catch (const std::exception& e) {
            qCWarning(lcPresets).noquote() << "Skipped an unreadable preset entry:" << e.what();
            ++result.failed;
        }
    }
    if (result.failed > 0)
        post_failure();
    return result;
}
