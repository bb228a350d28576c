#pragma once
// A translator that puts «…» round every text of the program's own word list, so a test can tell
// the words that go through translation from those that are shown as they are.
#include <QString>
#include <QTranslator>

namespace test_look {

class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QLatin1String(context) == QLatin1String("Localizable")
                   ? QStringLiteral("«%1»").arg(QString::fromUtf8(source))
                   : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace test_look
