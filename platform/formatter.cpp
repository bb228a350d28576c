#include "platform/formatter.h"

namespace platform {

QValidator::State FormatterValidator::validate(QString& input, int&) const {
    if (!formatter_)
        return Acceptable;
    return formatter_->getObjectValue(nullptr, input, nullptr) ? Acceptable : Intermediate;
}

} // namespace platform
