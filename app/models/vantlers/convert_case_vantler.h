#pragma once
// Changes the letter case of a name part: lower, upper, every word capitalised, or sentence
// case (only the first letter in capitals). Mappings are locale-independent.
#include "app/core/vantler.h"

#include <optional>

class ConvertCaseVantler : public Vantler {
public:
    static constexpr qint64 VTLowerCase = 0;
    static constexpr qint64 VTUpperCase = 1;
    static constexpr qint64 VTMixedCase = 2;
    static constexpr qint64 VTSentenceCase = 3;

    // Nothing, or a value other than the four, leaves the part unchanged.
    std::optional<qint64> direction() const { return direction_; }
    void setDirection(std::optional<qint64> d) { direction_ = d; }

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

    static QString lowercase(const QString& s);
    static QString uppercase(const QString& s);
    static QString capitalized(const QString& s);
    static QString sentenceCase(const QString& s);

private:
    std::optional<qint64> direction_;
};
