/*
 * Sets the extension through a regular expression replacement limited to the extension part; the
 * pattern .* matches whatever is there, whatever its length.
 */
#include "app/models/vantler_actions/set_extension_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/set_extension_vantler.h"

using namespace setting_values;

SetExtensionAction::SetExtensionAction() {
    start_observing();
}

QStringList SetExtensionAction::key_paths() const {
    return {QStringLiteral("extension_string")};
}

std::unique_ptr<Vantler> SetExtensionAction::vantler() {
    auto t = std::make_unique<SetExtensionVantler>();
    t->setSearchString(QStringLiteral(".*"));
    // The optional is passed on unopened, so an unset extension stays distinct from an empty text.
    t->setReplaceString(text(extension_string()));
    t->setSearchRegEx(true);
    t->setFilePart(VTFilePartExtensionOnly);
    return t;
}
