#pragma once
// The sheet that lists a spreadsheet action's pairs: one read-only row per current name with the
// new name the action gives it, and OK. It shows the pairs it was made with and changes nothing;
// a new sheet is made at each request. The controller lives until its sheet ends.
//
// The controller is the table's data source: row i shows the i-th current name of the pairs (in
// the order the names were first read) and the new name stored under it. A header click shows
// the sort indicator, but the rows keep the pairs' order.
#include "app/kit/target_action_helpers.h"
#include "app/models/vantler_actions/name_pairs.h"

#include <QAbstractTableModel>
#include <QPointer>

class QDialog;
class QPushButton;
class QTableView;
class SpreadsheetActionPairsLayout;

class SpreadsheetActionPairs : public QAbstractTableModel, public TargetActionHelpers {
    Q_OBJECT
public:
    explicit SpreadsheetActionPairs(const NamePairs& pairs);
    ~SpreadsheetActionPairs() override;

    // Builds the sheet and puts it, window-modal, on `window` (the main window); the sheet then
    // holds this controller until it ends.
    void show(QWidget* window);
    // OK's action: ends the sheet.
    Q_INVOKABLE void confirm(QObject* sender);

    // The sheet window while it is up.
    QDialog* sheet() const;
    QTableView* pairs_table() const;

    int numberOfRowsInTableView() const;
    QVariant objectValueForTableColumn(const QString& identifier, int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The indicator moves; the rows stay in the pairs' order.
    void sort(int column, Qt::SortOrder order) override;

protected:
    QObject* target_object() override { return this; }

private:
    QPushButton* confirm_button() const;

    const NamePairs pairs_;
    SpreadsheetActionPairsLayout* sheet_layout_ = nullptr;
};
