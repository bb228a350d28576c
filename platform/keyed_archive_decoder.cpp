/*
 * Turns a binary keyed archive into QVariant trees. The constructor parses the bytes and checks
 * the outer layout; each key is then decoded by two routines that call each other, one following
 * references into the object table, the other building a value from an entry. Depth and value
 * counts are checked on the way, finished objects are cached by index, and a failure travels back
 * up as an empty optional.
 */
#include "platform/keyed_archive_decoder.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using T = PlistValue::Type;

enum class Kind { Dictionary, Array, String, Data, Date, Null, Number };

// Names are matched exactly, so a class outside this list, even a subclass of one in it, gives
// nothing and its object is refused.
std::optional<Kind> kind_of_class(const QString& name) {
    if (name == QLatin1String("NSDictionary") || name == QLatin1String("NSMutableDictionary"))
        return Kind::Dictionary;
    if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray"))
        return Kind::Array;
    if (name == QLatin1String("NSString") || name == QLatin1String("NSMutableString"))
        return Kind::String;
    if (name == QLatin1String("NSData") || name == QLatin1String("NSMutableData"))
        return Kind::Data;
    if (name == QLatin1String("NSDate"))
        return Kind::Date;
    if (name == QLatin1String("NSNull"))
        return Kind::Null;
    if (name == QLatin1String("NSNumber"))
        return Kind::Number;
    return std::nullopt;
}

} // namespace

KeyedArchiveDecoder::KeyedArchiveDecoder(const QByteArray& archive, int max_depth,
                                         quint64 max_values)
    : max_depth_(max_depth), max_values_(max_values) {
    QString err;
    root_ = BinaryPropertyListReader::read(archive, &err);
    if (!root_) {
        error_ = err;
        return;
    }
    const PlistValue* archiver = root_->find(QStringLiteral("$archiver"));
    objects_ = root_->find(QStringLiteral("$objects"));
    top_ = root_->find(QStringLiteral("$top"));
    if (!archiver || !archiver->is(T::String) ||
        archiver->string != QLatin1String("NSKeyedArchiver")) {
        error_ = QStringLiteral("not a keyed archive");
        return;
    }
    if (!objects_ || !objects_->is(T::Array) || !top_ || !top_->is(T::Dictionary)) {
        error_ = QStringLiteral("keyed archive without objects or top");
        return;
    }
    visiting_.assign(objects_->array.size(), 0);
    decoded_.assign(objects_->array.size(), std::nullopt);
    valid_ = true;
}

// Keeps the first message, so a later failure does not cover the original cause.
std::optional<QVariant> KeyedArchiveDecoder::fail(const QString& message) {
    if (error_.isEmpty())
        error_ = message;
    return std::nullopt;
}

std::optional<QVariant> KeyedArchiveDecoder::decode_object_for_key(const QString& key) {
    if (!valid_)
        return fail(QStringLiteral("invalid archive"));
    const PlistValue* ref = top_->find(key);
    // A missing key is no error: it gives a null QVariant in a filled optional, while a failure
    // gives an empty optional.
    if (!ref)
        return QVariant();
    // The limits apply to each call, while decoded_ carries over from earlier keys.
    values_ = 0;
    deepest_ = 0;
    if (!ref->is(T::Uid))
        return decode_value(*ref, 0);
    return decode_uid(ref->uid, 0);
}

std::optional<QVariant> KeyedArchiveDecoder::decode_uid(quint64 uid, int depth) {
    if (depth > max_depth_)
        return fail(QStringLiteral("archive nesting too deep"));
    if (uid >= objects_->array.size())
        return fail(QStringLiteral("archive reference %1 out of range").arg(uid));
    if (const auto& known = decoded_[uid]) {
        // A shared object stands for its whole tree again wherever it is referred to.
        if (depth + known->height > max_depth_)
            return fail(QStringLiteral("archive nesting too deep"));
        // Charging the full weight keeps a small archive from unfolding into a huge tree: a list
        // of ten strings weighs 11, and another list with ten references to it weighs 111.
        values_ += known->weight;
        if (values_ > max_values_)
            return fail(QStringLiteral("archive holds too many values"));
        deepest_ = std::max(deepest_, depth + known->height);
        return known->value;
    }
    // The mark is set while the object is still being built further up the call chain, so meeting
    // it again means that it contains itself.
    if (visiting_[uid])
        return fail(QStringLiteral("archive reference cycle"));
    const quint64 values_before = values_;
    const int deepest_before = deepest_;
    // Measured afresh so that the object's own height comes out: entered at depth 2 with its
    // lowest value at depth 5, it is stored with height 3. The earlier maximum is merged back
    // afterwards.
    deepest_ = depth;
    visiting_[uid] = 1;
    auto v = decode_value(objects_->array[uid], depth);
    // Cleared on failure too, so that a later call does not take the object for a cycle.
    visiting_[uid] = 0;
    if (v)
        decoded_[uid] = Decoded{*v, values_ - values_before, deepest_ - depth};
    deepest_ = std::max(deepest_, deepest_before);
    return v;
}

std::optional<QVariant> KeyedArchiveDecoder::decode_value(const PlistValue& v, int depth) {
    if (++values_ > max_values_)
        return fail(QStringLiteral("archive holds too many values"));
    deepest_ = std::max(deepest_, depth);
    // The text $null is how a keyed archive writes nil, so it is tested before any scalar
    // conversion.
    if (v.is(T::String) && v.string == QLatin1String("$null"))
        return QVariant();
    if (auto scalar = plist_scalar_to_variant(v))
        return scalar;
    switch (v.type) {
    case T::Null:
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Data:
    case T::Date:
    case T::String:
        break;
    case T::Uid:
        return decode_uid(v.uid, depth + 1);
    case T::Array:
        // Inline arrays do not occur in archives; objects are always referenced.
        return fail(QStringLiteral("unexpected inline array in archive"));
    case T::Dictionary:
        break;
    }

    const PlistValue* cls_ref = v.find(QStringLiteral("$class"));
    // The class is itself an entry in the object table, so its index must be in range before the
    // lookup below.
    if (!cls_ref || !cls_ref->is(T::Uid) || cls_ref->uid >= objects_->array.size())
        return fail(QStringLiteral("archived object without a valid class"));
    const PlistValue& cls = objects_->array[cls_ref->uid];
    const PlistValue* name = cls.find(QStringLiteral("$classname"));
    if (!name || !name->is(T::String))
        return fail(QStringLiteral("archived class without a name"));
    const auto kind = kind_of_class(name->string);
    if (!kind)
        return fail(QStringLiteral("class %1 is not accepted").arg(name->string));

    // Gives the array under a key only when every item is a reference, so the loops below can read
    // uid without checking each item.
    auto refs_of = [&](const QString& key) -> const std::vector<PlistValue>* {
        const PlistValue* a = v.find(key);
        if (!a)
            return nullptr;
        if (!a->is(T::Array))
            return nullptr;
        for (const auto& item : a->array)
            if (!item.is(T::Uid))
                return nullptr;
        return &a->array;
    };

    switch (*kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Dictionary: {
        // Stands in for a list that is left out: with both absent the map is empty, and with one
        // absent the sizes differ unless the other is empty too.
        static const std::vector<PlistValue> empty;
        const PlistValue* keys_v = v.find(QStringLiteral("NS.keys"));
        const PlistValue* objs_v = v.find(QStringLiteral("NS.objects"));
        const auto* keys = keys_v ? refs_of(QStringLiteral("NS.keys")) : &empty;
        const auto* objs = objs_v ? refs_of(QStringLiteral("NS.objects")) : &empty;
        if (!keys || !objs || keys->size() != objs->size())
            return fail(QStringLiteral("malformed archived dictionary"));
        QVariantMap map;
        for (size_t i = 0; i < keys->size(); ++i) {
            auto k = decode_uid((*keys)[i].uid, depth + 1);
            if (!k)
                return std::nullopt;
            if (k->typeId() != QMetaType::QString)
                return fail(QStringLiteral("archived dictionary key is not a string"));
            auto o = decode_uid((*objs)[i].uid, depth + 1);
            if (!o)
                return std::nullopt;
            map.insert(k->toString(), *o);
        }
        return QVariant(map);
    }
    case Kind::Array: {
        const auto* objs =
            v.find(QStringLiteral("NS.objects")) ? refs_of(QStringLiteral("NS.objects")) : nullptr;
        if (!objs)
            return fail(QStringLiteral("malformed archived array"));
        QVariantList list;
        list.reserve(static_cast<qsizetype>(objs->size()));
        for (const auto& r : *objs) {
            auto o = decode_uid(r.uid, depth + 1);
            if (!o)
                return std::nullopt;
            list.append(*o);
        }
        return QVariant(list);
    }
    case Kind::String: {
        if (const PlistValue* s = v.find(QStringLiteral("NS.string")); s && s->is(T::String))
            return QVariant(s->string);
        if (const PlistValue* b = v.find(QStringLiteral("NS.bytes")); b && b->is(T::Data))
            return QVariant(QString::fromUtf8(b->data));
        return fail(QStringLiteral("malformed archived string"));
    }
    case Kind::Data: {
        if (const PlistValue* d = v.find(QStringLiteral("NS.data")); d && d->is(T::Data))
            return QVariant(d->data);
        return fail(QStringLiteral("malformed archived data"));
    }
    case Kind::Date: {
        const PlistValue* t = v.find(QStringLiteral("NS.time"));
        if (!t || !(t->is(T::Real) || t->is(T::Integer)))
            return fail(QStringLiteral("malformed archived date"));
        const double secs = t->is(T::Real) ? t->real : static_cast<double>(t->integer);
        // The bound keeps the milliseconds within a qint64, as 1e13 seconds is 1e16 milliseconds
        // against a limit near 9.2e18. NaN and infinity must be refused before llround, which has
        // no defined result for them.
        if (!std::isfinite(secs) || std::fabs(secs) > 1e13)
            return fail(QStringLiteral("archived date out of range"));
        // The stored seconds count from the property list epoch; the offset moves them to the Unix
        // epoch before they are scaled and rounded to whole milliseconds.
        const qint64 ms = static_cast<qint64>(std::llround((secs + kPlistEpochOffset) * 1000.0));
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    // A boxed number counts as two values, the object and the number inside it, which lies one
    // level deeper.
    case Kind::Number:
        // Numbers are archived inline; an object form carries its value under "NS.number".
        if (const PlistValue* n = v.find(QStringLiteral("NS.number")))
            if (n->is(T::Integer) || n->is(T::Real) || n->is(T::Bool))
                return decode_value(*n, depth + 1);
        return fail(QStringLiteral("malformed archived number"));
    }
    return fail(QStringLiteral("unreachable"));
}

} // namespace platform
