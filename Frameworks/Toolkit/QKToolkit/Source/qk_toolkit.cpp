#include "qk_toolkit.h"

namespace {
// Set while the shared library is loaded.
struct LoadMarker {
    bool loaded = true;
};
const LoadMarker g_marker;
} // namespace

namespace QKToolkit {

QString version() {
    return QStringLiteral("1.0");
}
bool is_loaded() {
    return g_marker.loaded;
}

} // namespace QKToolkit
