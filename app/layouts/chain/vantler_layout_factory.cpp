#include "app/layouts/chain/vantler_layout_factory.h"

#include "app/layouts/chain/empty_action_layout.h"

#include <stdexcept>

namespace {

using Maker = std::unique_ptr<VantlerActionLayout> (*)(VantlerActionLayout::VantlerActionPtr);

struct Entry {
    const char* identifier;
    Maker make;
};

// Every kind, in the order they are tested. A kind whose editor is not written yet shows the
// placeholder; its row is where the editor class goes.
const Entry kEditors[] = {
    {"spreadsheet", &VantlerActionLayout::create<EmptyActionLayout>},
    {"characters insert", &VantlerActionLayout::create<EmptyActionLayout>},
    {"characters overwrite", &VantlerActionLayout::create<EmptyActionLayout>},
    {"characters remove", &VantlerActionLayout::create<EmptyActionLayout>},
    {"numbers", &VantlerActionLayout::create<EmptyActionLayout>},
    {"find and replace", &VantlerActionLayout::create<EmptyActionLayout>},
    {"convert case", &VantlerActionLayout::create<EmptyActionLayout>},
    {"date and time", &VantlerActionLayout::create<EmptyActionLayout>},
    {"remove text", &VantlerActionLayout::create<EmptyActionLayout>},
    {"set extension", &VantlerActionLayout::create<EmptyActionLayout>},
    {"regular expression", &VantlerActionLayout::create<EmptyActionLayout>},
    {"path", &VantlerActionLayout::create<EmptyActionLayout>},
    {"music", &VantlerActionLayout::create<EmptyActionLayout>},
    {"image", &VantlerActionLayout::create<EmptyActionLayout>},
    {"random numbers", &VantlerActionLayout::create<EmptyActionLayout>},
};

} // namespace

std::unique_ptr<VantlerActionLayout>
VantlerLayoutFactory::layout_for_action(const VantlerActionLayout::VantlerActionPtr& action) {
    const QString identifier = action ? action->identifier() : QString();
    for (const Entry& entry : kEditors)
        if (identifier == QLatin1String(entry.identifier))
            return entry.make(action);
    throw std::logic_error("This should not be happening");
}
