/*
 * Numbers name parts in two ways, chosen by the operation. Sequential numbering computes a number
 * from the item's index and lets the formatter print it; random numbering looks the index up in a
 * list shuffled beforehand by setFileCount. Renaming changes neither the list nor the formatter,
 * so the same index gives the same number until a setter is called. A new object has no formatter
 * although its mode reads 0, so setNumberingMode or setFormatter must come before sequential
 * renaming.
 */
#include "app/models/vantlers/numerize_vantler.h"

#include "app/lib/logging.h"
#include "platform/c_random.h"

#include <QDebug>

std::unique_ptr<NumerizeVantler> Vantler::vantlerForNumberingWithMode(quint64 mode, quint64 offset,
                                                                      quint64 step,
                                                                      const QString& insertText,
                                                                      long format) {
    auto v = std::make_unique<NumerizeVantler>();
    v->setOperation(VTSequentialNumerizeOperation);
    v->setNumberingMode(mode);
    v->setOffset(offset);
    v->setStep(step);
    v->setPrefixSuffixText(insertText.isNull() ? std::nullopt : std::optional<QString>(insertText));
    v->setStringFormat(format);
    return v;
}

std::unique_ptr<NumerizeVantler>
Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(quint64 totalCount, quint64 numberOfDigits,
                                                       const QString& insertText, long format) {
    auto v = std::make_unique<NumerizeVantler>();
    v->setOperation(VTRandomNumerizeOperation);
    // Draws the order right here, so the object is ready for indexes 0 to totalCount - 1 and keeps
    // that order.
    v->setFileCount(totalCount);
    v->setNumDigits(numberOfDigits);
    v->setPrefixSuffixText(insertText.isNull() ? std::nullopt : std::optional<QString>(insertText));
    v->setRandomStringFormat(format);
    return v;
}

// For modes 0 to 7 this replaces a formatter given earlier through setFormatter, so a custom one
// must be set afterwards.
void NumerizeVantler::setNumberingMode(quint64 mode) {
    numberingMode_ = mode;
    updateFormatter();
}

void NumerizeVantler::updateFormatter() {
    // Indexed by the mode itself, so the table's order and the bound 4 below belong together.
    static const char* const formats[] = {"%d", "%02d", "%03d", "%04d", "%05d"};
    if (numberingMode_ <= 4) {
        auto f = std::make_shared<NumerizeFormatter>();
        f->setFormat(QString::fromLatin1(formats[numberingMode_]));
        formatter_ = f;
    } else if (numberingMode_ == 5) {
        formatter_.reset();
    } else if (numberingMode_ == 6) {
        formatter_ = std::make_shared<AlphabetNumerizeFormatter>();
    } else if (numberingMode_ == 7) {
        formatter_ = std::make_shared<AlphabetNumerizeFormatter>(
            AlphabetNumerizeFormatter::initWithUppercase());
    }
    // Any other mode keeps the formatter it had.
}

void NumerizeVantler::setFileCount(quint64 count) {
    fileCount_ = count;
    // Clearing first means that a count of 0 leaves no list, and random renames then keep every
    // name.
    randomNumbers_.clear();
    if (count == 0)
        return;
    // The list holds 32-bit numbers; no list of files comes near that.
    const quint64 n = std::min<quint64>(count, 0x7fffffff);
    randomNumbers_.resize(n);
    for (quint64 i = 0; i < n; ++i)
        randomNumbers_[i] = static_cast<qint32>(i + 1);
    randomizeIndices();
}

// A Fisher-Yates shuffle: each entry is swapped with one at or before it, so every number stays in
// the list exactly once. With {1, 2, 3} and draws 4 and 5, i = 1 gives j = 0 and {2, 1, 3}; i = 2
// gives j = 2 and no swap.
void NumerizeVantler::randomizeIndices() {
    const size_t n = randomNumbers_.size();
    if (n < 2)
        return;
    for (size_t i = 1; i < n; ++i) {
        const auto r = static_cast<unsigned long>(platform::c_random());
        const size_t j = r % (i + 1);
        if (j != i)
            std::swap(randomNumbers_[i], randomNumbers_[j]);
    }
}

// Bit 0 of the format puts the number first, and 2 or more drops the part. With "07", "-" and
// "img", formats 0 to 3 give "img-07", "07-img", "-07" and "07-".
QString NumerizeVantler::compose(QStringView number, QStringView text, QStringView part,
                                 long format) {
    const QStringView p = format >= 2 ? QStringView() : part;
    QString out;
    out.reserve(number.size() + text.size() + p.size() + 24);
    if (format & 1)
        out.append(number).append(text).append(p);
    else
        out.append(p).append(text).append(number);
    return out;
}

QString NumerizeVantler::stringByRenamingString(const QString& part, const QString& path,
                                                quint64 index) const {
    auto out = renamePart(part, RenameItem(path, index));
    return out ? *out : part;
}

std::optional<QString> NumerizeVantler::renamePart(QStringView part, const RenameItem& item) const {
    const quint64 index = item.index();
    const QStringView text = prefixSuffixText_ ? QStringView(*prefixSuffixText_) : QStringView();
    switch (operation_) {
    case VTRandomNumerizeOperation: {
        // An index past the drawn order (the list changed since) keeps its name.
        if (randomNumbers_.empty() || index >= randomNumbers_.size())
            return std::nullopt;
        // The cap of 255 bounds the padding and keeps a huge digit count from turning negative in
        // the cast.
        const QString number = NumerizeFormatter::zeroPadded(
            randomNumbers_[index], static_cast<qint64>(std::min<quint64>(numDigits_, 255)));
        return compose(number, text, part, randomStringFormat_);
    }
    case VTSequentialNumerizeOperation: {
        // Without a formatter, as in mode 5, the result is an empty text. That differs from
        // nullopt, for which stringByRenamingString gives the part back.
        if (!formatter_)
            return QString();
        // With step 5 and offset 10, index 3 gives 25. The unsigned arithmetic wraps, so a step of
        // 2^64 - 1 counts down: index 3 then gives 7.
        const auto n = static_cast<qint64>(index * step_ + offset_);
        // The number is written straight into the result: text and part around it.
        const QStringView p = stringFormat_ >= 2 ? QStringView() : part;
        QString out;
        out.reserve(p.size() + text.size() + 24);
        if (stringFormat_ & 1) {
            formatter_->appendStringForInteger(n, out);
            if (out.isEmpty())
                return QString();
            out.append(text).append(p);
        } else {
            out.append(p).append(text);
            // out may already hold the part and the text here, so only its size before and after
            // shows whether the formatter wrote a number. If it wrote none, the result is empty,
            // as in the branch above.
            const qsizetype before = out.size();
            formatter_->appendStringForInteger(n, out);
            if (out.size() == before)
                return QString();
        }
        return out;
    }
    // An unknown operation keeps the name and logs a warning for each item renamed.
    default:
        qCWarning(lcActions).noquote()
            << QStringLiteral("Unknown VTNumerizeOperation %1").arg(operation_);
        return std::nullopt;
    }
}
