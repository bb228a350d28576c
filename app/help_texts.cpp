#include "app/help_texts.h"

#include <QtGlobal>

// Outside any namespace, as the resource's registration asks.
static void init_about_resources() {
    Q_INIT_RESOURCE(about);
}

void HelpTexts::install() {
    init_about_resources();
}
