#pragma once
// A small read-only window showing a text, HTML or RTF file, with a "Close" button.
#include "qk_widgets_global.h"

#include <QString>

class QWidget;

class QKTOOLKITWIDGETS_EXPORT QKTextFileViewer {
public:
    // Opens a new window (it frees itself when closed) and returns it.
    static QWidget* showWindowWithContentsOfTextFileAtPath(const QString& path,
                                                           const QString& title);
};
