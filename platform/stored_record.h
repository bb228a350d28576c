#pragma once
// Small records a view keeps in the settings as bytes (a split view's divider, say): a map of
// plain values in the layout QDataStream gives a QVariantMap.
//
// The bytes come back from a file anyone may have edited, so they are read by a strict reader
// of their own rather than by QDataStream, which trusts the lengths it finds and would try to
// allocate whatever a record claims. Every count and length is checked against the bytes that
// are actually there before anything is made, and only plain values (booleans, numbers,
// strings, nothing) are accepted; anything else makes the whole record unreadable.
#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace platform {

QByteArray archive_stored_record(const QVariantMap& record);
// The record, or nothing when the bytes are not one.
std::optional<QVariantMap> unarchive_stored_record(const QByteArray& bytes);

} // namespace platform
