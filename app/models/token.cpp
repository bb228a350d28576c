/*
 * Builds tokens, turns them into text and carries them as records. Construction goes through a
 * TokenClass, whose make() chooses the concrete type, while the static constructors on Token
 * forward to the base kind. Expansion goes by the type name held in the token: literals give their
 * value, variables are looked up in the substitutions, and anything else goes to the virtual
 * expand_placeholder(). For the pasteboard, to_h() records are written as an XML property list and
 * come back through from_h(). An empty optional means the token has no text, which differs from an
 * empty string.
 */
#include "app/models/token.h"

#include "app/lib/logging.h"
#include "platform/xml_property_list.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QtDebug>

#include <stdexcept>

namespace {
bool is_text(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}
} // namespace

// --- Token ---------------------------------------------------------------------------------

const TokenClass& Token::token_class() {
    // Made on first use and initialised once even when threads race for it, so the returned
    // reference stays valid for later callers.
    static const TokenClassOf<Token> k(QStringLiteral("Token"));
    return k;
}

const TokenClass& Token::klass() const {
    return Token::token_class();
}

TokenPtr Token::literal(const QVariant& text) {
    return token_class().literal(text);
}
TokenPtr Token::variable(const QVariant& value, const QVariantMap& options) {
    return token_class().variable(value, options);
}
TokenPtr Token::filename() {
    return token_class().filename();
}
TokenPtr Token::from_h(const QVariant& record) {
    return token_class().from_h(record);
}

void Token::initialize(const QVariant& value, const QVariant& label, const QVariant& type) {
    value_ = value;
    label_ = label;
    type_ = type;
}

// Asked for every token of every name: the type is compared where it is held, not copied.
bool Token::is_literal() const {
    // The type test must come first: constData() points at whatever the variant holds, and the
    // cast is valid only for a QString.
    return type_.typeId() == QMetaType::QString &&
           *static_cast<const QString*>(type_.constData()) == LiteralType;
}
bool Token::is_variable() const {
    return type_.typeId() == QMetaType::QString &&
           *static_cast<const QString*>(type_.constData()) == VariableType;
}

// The three keys are present even when a field is absent, and they are the ones fill_from_h()
// reads back.
QVariantMap Token::to_h() const {
    QVariantMap record;
    record.insert(QStringLiteral("value"), value_);
    record.insert(QStringLiteral("label"), label_);
    record.insert(QStringLiteral("type"), type_);
    return record;
}

bool Token::fill_from_h(const QVariant& record) {
    if (record.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = record.toMap();
    value_ = map.value(QStringLiteral("value"));
    label_ = map.value(QStringLiteral("label"));
    type_ = map.value(QStringLiteral("type"));
    return true;
}

// The accepted types are listed because QVariant would also turn dates, byte arrays and others
// into text. Those, and an absent value, give nothing here, so a literal holding a list expands to
// nothing.
std::optional<QString> Token::text_form(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return v.toString();
    default:
        return std::nullopt;
    }
}

std::optional<QString> Token::expand(const QString& filename, const RenameItem& item,
                                     const TokenSubstitutions& substitutions) const {
    if (is_literal())
        return text_form(value_);
    if (is_variable())
        return expand_variable(filename, substitutions.values);
    // Reached for any type name other than the two above, not just FormatType, so a kind that
    // overrides this receives unknown names too.
    return expand_placeholder(item, substitutions);
}

std::optional<QString> Token::expand(const QString& filename, const QString& path,
                                     const TokenSubstitutions& substitutions) const {
    return expand(filename, RenameItem(path), substitutions);
}

std::optional<QString> Token::expand_placeholder(const RenameItem&,
                                                 const TokenSubstitutions&) const {
    // from_h() accepts any text as the type, so a base-kind token read with type "format" ends
    // here when it is expanded.
    throw std::logic_error("Subclasses must override this method");
}

std::optional<QString> Token::expand_placeholder(const QString& path,
                                                 const TokenSubstitutions& substitutions) const {
    return expand_placeholder(RenameItem(path), substitutions);
}

// The variables are the substitutions with "filename" set to the name part (over any
// "filename" they carry); the name part is answered without copying them.
std::optional<QString> Token::expand_variable(const QString& filename,
                                              const QVariantMap& substitutions) const {
    // The name goes through text_form(), so a numeric value works as a key: 5 looks up "5".
    const std::optional<QString> name = text_form(value_);
    if (!name)
        return std::nullopt;
    if (*name == QLatin1String("filename"))
        return filename;
    const auto it = substitutions.constFind(*name);
    // An unknown variable gives nothing instead of an empty string, so callers can tell it from a
    // variable whose text is empty.
    if (it == substitutions.cend())
        return std::nullopt;
    return text_form(it.value());
}

// The requested type makes no difference; the record is the same for each.
QVariantMap Token::pasteboardPropertyListForType(const QString&) const {
    return to_h();
}

// --- TokenClass ----------------------------------------------------------------------------

TokenPtr TokenClass::literal(const QVariant& text) const {
    TokenPtr t = make();
    // A literal is its own label, so the same value fills both fields.
    t->initialize(text, text, Token::LiteralType);
    return t;
}

TokenPtr TokenClass::variable(const QVariant& value, const QVariantMap& options) const {
    TokenPtr t = make();
    // Without a "label" option the label is an empty string, not an absent value.
    t->initialize(value, options.value(QStringLiteral("label"), QString()), Token::VariableType);
    return t;
}

TokenPtr TokenClass::filename() const {
    return variable(QStringLiteral("filename"),
                    {{QStringLiteral("label"), QCoreApplication::translate("Token", "Filename")}});
}

TokenPtr TokenClass::from_h(const QVariant& record) const {
    TokenPtr t = make();
    t->initialize(QString(), QString(), Token::LiteralType);
    // fill_from_h() replaces all three fields, so the literal type set above is no fallback for a
    // dictionary: one holding only "value" ends up with an absent type and is refused here.
    if (!t->fill_from_h(record) || !is_text(t->type())) {
        qCWarning(lcActions, "ignoring a token record that is not a dictionary with a type name");
        return nullptr;
    }
    return t;
}

TokenList TokenClass::from_h_list(const QVariantList& records) const {
    TokenList tokens;
    tokens.reserve(records.size());
    for (const QVariant& r : records)
        if (TokenPtr t = from_h(r))
            tokens.append(std::move(t));
    return tokens;
}

TokenList TokenClass::read_from_mime_data(const QMimeData& data) const {
    if (!data.hasFormat(Token::PasteboardType))
        return {};
    // Plain text is also what ordinary copied text arrives as, so text that does not parse as a
    // property list simply means no tokens and is not logged.
    const std::optional<QVariant> plist = platform::value_from_xml_property_list(data.text());
    if (!plist)
        return {};
    if (plist->typeId() == QMetaType::QVariantList)
        return from_h_list(plist->toList());
    if (TokenPtr t = from_h(*plist))
        return {t};
    return {};
}

void TokenClass::write_to_mime_data(const TokenList& tokens, QMimeData& data) {
    // A single token travels as a bare dictionary, any other count as an array;
    // read_from_mime_data() accepts both. An empty list becomes an empty array, which reads back
    // as no tokens. The entries are dereferenced, so none may be null.
    if (tokens.size() == 1) {
        data.setText(platform::xml_property_list_from_value(
            tokens.front()->pasteboardPropertyListForType(Token::PasteboardType)));
        return;
    }
    QVariantList records;
    for (const TokenPtr& t : tokens)
        records.append(t->pasteboardPropertyListForType(Token::PasteboardType));
    data.setText(platform::xml_property_list_from_value(records));
}
