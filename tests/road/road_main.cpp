// The entry of the road's test program. Started by ctest it runs the road's tests, which start
// this same program again, one process for every leg, with the leg's name in the environment;
// such a process runs only that leg, and the leg starts the real program in it.
#include "road.h"
#include "road_legs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <iostream>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray leg = qgetenv(road::LegVariable);
    if (!leg.isEmpty()) {
        if (!road::register_leg(leg.toStdString(), argc, argv)) {
            std::cerr << "no leg " << leg.constData() << '\n';
            return 2;
        }
        GTEST_FLAG_SET(filter, "RoadLeg.*");
        return RUN_ALL_TESTS();
    }
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
