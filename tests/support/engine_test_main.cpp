// Entry of the engine's test programs: no QApplication, since the engine builds without widgets;
// the offscreen QGuiApplication serves images, icons and the palette.
#include "support/test_main.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    return test_env::run_all_tests<QGuiApplication>(argc, argv);
}
