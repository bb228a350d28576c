#pragma once
// Renames files from pairs of current and new whole names kept in a comma-separated file. The
// pairs last read are kept in the action record, so the preset keeps working without the file.
#include "app/models/vantler_actions/name_pairs.h"
#include "app/models/vantler_actions/vantler_action.h"

class SpreadsheetAction : public VantlerAction {
    Q_OBJECT
    // The chosen file: neither announced nor stored.
    Q_PROPERTY(QString path READ path WRITE set_path)
    Q_PROPERTY(
        QVariant skip_headers READ skip_headers WRITE set_skip_headers NOTIFY skip_headersChanged)
    Q_PROPERTY(QVariant pairs READ pairs WRITE set_pairs NOTIFY pairsChanged)
    VT_ACTION_SETTING(skip_headers)
public:
    SpreadsheetAction();

    QString identifier() const override { return QStringLiteral("spreadsheet"); }
    QStringList key_paths() const override;
    std::unique_ptr<Vantler> vantler() override;

    QString path() const { return path_; }
    void set_path(const QString& path) { path_ = path; }

    // The pairs (NamePairs, in the order their current names were first read), first read
    // again from the file when a path is set and something is there. A file that cannot be read
    // or is malformed keeps the stored pairs.
    QVariant pairs() const { return name_pairs().to_variant(); }
    NamePairs name_pairs() const;
    // Pairs, a dictionary or a record's ordered dictionary; anything else holds no pairs.
    // Why the file was not read when the pairs were last asked for, with the line it is about
    // ("line 3: a quoted field is never closed"); empty when it was read or none is set.
    QString read_problem() const { return read_problem_; }
    void set_pairs(const QVariant& pairs) {
        pairs_ = NamePairs::from_variant(pairs);
        Q_EMIT pairsChanged();
    }
    // The record holds the pairs as a dictionary in their order; it reads back in that order.
    Q_INVOKABLE QVariant pairs_to_h() const;

Q_SIGNALS:
    void skip_headersChanged();
    void pairsChanged();

private:
    void refresh_pairs() const;

    QString path_;
    mutable NamePairs pairs_;
    mutable QString read_problem_;
};
