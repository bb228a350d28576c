// The entry of the quit tests. Started by ctest it runs the tests; a test that needs a running
// batch starts this same program again with the child's part named in the environment, and the
// process then is the real program, started as its own entry starts it.
#include "quit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(quit_test::ChildVariable))
        return quit_test::run_child(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
