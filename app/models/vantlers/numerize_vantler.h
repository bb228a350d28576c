#pragma once
// Puts a number into a name part: sequential (index × step + offset, printed by the formatter
// the numbering mode selects) or random (a shuffled order of 1…n drawn once, when the count is
// set), combined with an insert text and, unless the string format drops it, the part.
#include "app/core/numerize_formatter.h"
#include "app/core/vantler.h"

#include <memory>
#include <optional>
#include <vector>

enum VTNumerizeOperation : quint64 {
    VTSequentialNumerizeOperation = 0,
    VTRandomNumerizeOperation = 1,
};

enum VTNumerizeNumberingMode : quint64 {
    VTNumerizeNumberingModeSingleDigit = 0,
    VTNumerizeNumberingModeDoubleDigit = 1,
    VTNumerizeNumberingModeTripleDigit = 2,
    VTNumerizeNumberingModeQuadrupleDigit = 3,
    VTNumerizeNumberingModeQuintupleDigit = 4,
    // 5: no number.
    VTNumerizeNumberingModeLowercaseAlphabet = 6,
    VTNumerizeNumberingModeUppercaseAlphabet = 7,
};

enum VTNumerizeStringFormat : long {
    VTNumerizeStringFormatOriginalTextNumber = 0,
    VTNumerizeStringFormatNumberTextOriginal = 1,
    VTNumerizeStringFormatTextNumber = 2,
    VTNumerizeStringFormatNumberText = 3,
};

class NumerizeVantler : public Vantler {
public:
    NumerizeVantler() = default;

    quint64 operation() const { return operation_; }
    void setOperation(quint64 op) { operation_ = op; }
    quint64 numberingMode() const { return numberingMode_; }
    // Stores the mode and chooses the formatter.
    void setNumberingMode(quint64 mode);
    std::optional<QString> prefixSuffixText() const { return prefixSuffixText_; }
    void setPrefixSuffixText(const std::optional<QString>& t) { prefixSuffixText_ = t; }
    long stringFormat() const { return stringFormat_; }
    void setStringFormat(long f) { stringFormat_ = f; }
    quint64 offset() const { return offset_; }
    void setOffset(quint64 o) { offset_ = o; }
    quint64 step() const { return step_; }
    void setStep(quint64 s) { step_ = s; }
    long randomStringFormat() const { return randomStringFormat_; }
    void setRandomStringFormat(long f) { randomStringFormat_ = f; }
    // Stores the count and draws a new random order of 1…count.
    void setFileCount(quint64 count);
    quint64 numDigits() const { return numDigits_; }
    void setNumDigits(quint64 d) { numDigits_ = d; }
    std::shared_ptr<const NumerizeFormatter> formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<const NumerizeFormatter> f) { formatter_ = std::move(f); }

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

    // Number, text and part in the order a string format gives.
    static QString compose(QStringView number, QStringView text, QStringView part, long format);

    // For tests: the drawn order.
    const std::vector<qint32>& randomNumbersForTesting() const { return randomNumbers_; }

private:
    void updateFormatter();
    void randomizeIndices();

    quint64 operation_ = VTSequentialNumerizeOperation;
    quint64 numberingMode_ = 0;
    std::optional<QString> prefixSuffixText_;
    long stringFormat_ = 0;
    quint64 offset_ = 1;
    quint64 step_ = 1;
    std::vector<qint32> randomNumbers_;
    long randomStringFormat_ = 0;
    quint64 fileCount_ = 0;
    quint64 numDigits_ = 1;
    std::shared_ptr<const NumerizeFormatter> formatter_;
};
