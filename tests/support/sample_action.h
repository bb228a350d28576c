#pragma once
// A small action kind for tests of code that stores actions without caring about their kind.
#include "app/models/vantler_actions/vantler_action.h"
#include "app/models/vantlerlet_item.h"

class SampleAction : public VantlerAction {
    Q_OBJECT
    Q_PROPERTY(QVariant text READ text WRITE set_text NOTIFY textChanged)
    Q_PROPERTY(QVariant number READ number WRITE set_number NOTIFY numberChanged)
    Q_PROPERTY(QVariant flag READ flag WRITE set_flag NOTIFY flagChanged)
    VT_ACTION_SETTING(text)
    VT_ACTION_SETTING(number)
    VT_ACTION_SETTING(flag)
public:
    inline static const QString Identifier = QStringLiteral("sample");
    SampleAction();
    QString identifier() const override { return Identifier; }
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override { return nullptr; }

Q_SIGNALS:
    void textChanged();
    void numberChanged();
    void flagChanged();
};

namespace sample_actions {

std::shared_ptr<SampleAction> make(const QString& text, int number = 0);

// Makes VantlerletItem read "sample" records (and only those) for as long as it lives.
class ReaderScope {
public:
    ReaderScope();
    ~ReaderScope();
};

} // namespace sample_actions
