/*
 * Converts between QVariant trees and XML property lists. Writing walks the value recursively and
 * picks an element by the variant's type. Reading pulls tokens from one QXmlStreamReader, where
 * each nested call must leave the stream on the end tag of its own element so that the caller's
 * loop finds the next sibling. Errors in the structure set a shared `failed` flag, which is
 * checked once at the end together with the XML parser's own error.
 */
#include "platform/xml_property_list.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform {
namespace {

// Calls itself for the entries of containers. A QVariantMap is sorted by key, so equal maps give
// the same text whatever order they were filled in.
void write_value(QXmlStreamWriter& w, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            w.writeTextElement(QStringLiteral("key"), it.key());
            write_value(w, it.value());
        }
        w.writeEndElement();
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant& e : v.toList())
            write_value(w, e);
        w.writeEndElement();
        return;
    }
    case QMetaType::Bool:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        w.writeTextElement(QStringLiteral("integer"), v.toString());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001.
        w.writeTextElement(QStringLiteral("real"), QString::number(v.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        // Converted to UTC first, so the text ends in "Z" and names the same moment in any time
        // zone. This format drops milliseconds.
        w.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return;
    default:
        // Strings land here, as do types without a case above; those that Qt cannot turn into text
        // become an empty string.
        w.writeTextElement(QStringLiteral("string"), v.toString());
        return;
    }
}

// Once `failed` is set, the loops stop and the partial value that is returned must be thrown away.
struct Reader {
    QXmlStreamReader& r;
    int max_depth;
    bool failed = false;

    // Reads the value whose start element is current.
    QVariant read_value(int depth) {
        // The outermost value has depth 1. With a limit of 2, an array of strings passes, but an
        // array inside an array fails as soon as the inner one holds a value at depth 3. The check
        // also bounds the recursion on hostile or broken text.
        if (depth > max_depth) {
            failed = true;
            return {};
        }
        const QString name = r.name().toString();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            // `readNextStartElement()` returns false at the dictionary's end tag, which ends the
            // loop with the stream where the caller expects it.
            while (!failed && r.readNextStartElement()) {
                if (r.name() != QLatin1String("key")) {
                    failed = true;
                    break;
                }
                const QString key = r.readElementText();
                // Reading the key's text stopped at its end tag, so the next start element is the
                // value. A key with no value after it is an error.
                if (!r.readNextStartElement()) {
                    failed = true;
                    break;
                }
                // When a key occurs twice, the later value replaces the earlier one.
                map.insert(key, read_value(depth + 1));
            }
            return map;
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (!failed && r.readNextStartElement())
                list.append(read_value(depth + 1));
            return list;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // Moves on to the end tag; without this, the caller's next read would take that tag
            // for the end of its own container.
            r.skipCurrentElement();
            return QVariant(name == QLatin1String("true"));
        }
        // Child elements inside a text element raise an error in the reader, which the final
        // `hasError()` check picks up.
        const QString text = r.readElementText();
        if (name == QLatin1String("string"))
            return text;
        if (name == QLatin1String("integer")) {
            bool ok = false;
            const qlonglong n = text.trimmed().toLongLong(&ok);
            if (!ok)
                failed = true;
            return QVariant(n);
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            if (!ok)
                failed = true;
            return QVariant(d);
        }
        if (name == QLatin1String("date"))
            return QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (name == QLatin1String("data"))
            return QByteArray::fromBase64(text.toLatin1());
        // The element's name matched no known kind, so the whole list is refused.
        failed = true;
        return {};
    }
};

} // namespace

QString xml_property_list_from_value(const QVariant& value) {
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    write_value(w, value);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Both a root other than "plist" and a plist without a value give nothing.
std::optional<QVariant> value_from_xml_property_list(const QString& text, int max_depth) {
    QXmlStreamReader r(text);
    if (!r.readNextStartElement() || r.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!r.readNextStartElement())
        return std::nullopt;
    Reader reader{r, max_depth};
    QVariant v = reader.read_value(1);
    // Both checks are needed. `failed` covers well-formed XML that is no valid list, while
    // `hasError()` covers broken XML: on text that is cut off, the loops end just as they do at an
    // end tag.
    if (reader.failed || r.hasError())
        return std::nullopt;
    return v;
}

} // namespace platform
