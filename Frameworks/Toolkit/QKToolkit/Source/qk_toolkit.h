#pragma once
// The toolkit library's entry: lets the program confirm at start that the library is loaded.
#include <QString>

namespace QKToolkit {

// The toolkit's version text.
QString version();
// True once the library's static set-up has run in this process.
bool is_loaded();

} // namespace QKToolkit
