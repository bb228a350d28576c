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

// An action of any identifier that keeps whatever settings its record holds, so records
// make a faithful round trip without the real kinds.
class RecordedAction : public VantlerAction {
    Q_OBJECT
public:
    explicit RecordedAction(const ActionRecord& record);
    QString identifier() const override { return identifier_; }
    QStringList key_paths() const override { return keys_; }
    std::unique_ptr<Vantler> vantler() override { return nullptr; }

private:
    QString identifier_;
    QStringList keys_;
};

namespace sample_actions {

std::shared_ptr<SampleAction> make(const QString& text, int number = 0);

// Makes VantlerletItem read "sample" records (and only those) for as long as it lives.
class ReaderScope {
public:
    ReaderScope();
    ~ReaderScope();
};

// Makes VantlerletItem read records of any identifier as RecordedAction.
class AnyKindReaderScope {
public:
    AnyKindReaderScope();
    ~AnyKindReaderScope();
};

} // namespace sample_actions
