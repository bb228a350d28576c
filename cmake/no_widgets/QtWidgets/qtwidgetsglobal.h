// Put first on the include path of the targets that must build without Qt Widgets (the engine,
// the platform's non-widget library, the toolkit's core and the engine's tests). Every Qt Widgets
// header includes this one, so any widget header reached from there, directly or through another
// header, stops the build here instead of linking the engine against the interface.
#error                                                                                             \
    "Qt Widgets is not available here: this target builds without widgets. Widget code belongs in vantler_app (app/controllers, app/views, app/layouts), VantlerPlatformWidgets or QKToolkitWidgets; see docs/ARCHITECTURE.md."
