/*
 * Registers the compiled-in files_pane resources with Qt, once even when threads race.
 */
#include "app/views/files_pane_resources.h"

#include <QtGlobal>

#include <mutex>

static void init_resources() {
    Q_INIT_RESOURCE(files_pane);
}

void load_files_pane_resources() {
    static std::once_flag once;
    std::call_once(once, init_resources);
}
