#pragma once
// The shapes of the batches that vantler_batch_child runs: the names a shape's files start with
// and the names it gives them, for the child and its tests alike.
#include <QString>
#include <QStringList>

namespace batch_shapes {

inline QString number_name(int i) {
    return QStringLiteral("n%1.dat").arg(i, 5, 10, QLatin1Char('0'));
}

inline QStringList old_names(const QString& shape, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << (shape == QLatin1String("plain")
                      ? QStringLiteral("f%1.dat").arg(i, 5, 10, QLatin1Char('0'))
                      : number_name(i));
    return names;
}

// plain: f… → g…; shifted: each takes the name of the one before it; cycle: the same, the
// first taking the last one's; swaps: pairs trade names (an even count).
inline QStringList new_names(const QString& shape, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        if (shape == QLatin1String("plain"))
            names << QStringLiteral("g%1.dat").arg(i, 5, 10, QLatin1Char('0'));
        else if (shape == QLatin1String("shifted"))
            names << number_name(i - 1);
        else if (shape == QLatin1String("cycle"))
            names << number_name(i == 1 ? count : i - 1);
        else
            names << number_name(i % 2 ? i + 1 : i - 1);
    }
    return names;
}

} // namespace batch_shapes
