// Entry of the interface's test programs: an offscreen QApplication in a private home.
#include "support/test_main.h"

#include <QApplication>

int main(int argc, char** argv) {
    return test_env::run_all_tests<QApplication>(argc, argv);
}
