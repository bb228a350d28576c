#pragma once
// The rules of names in paths, in one place for the transforms, the batch executor, the file
// records and the toolkit: the last component of a path, the folder that holds it, where a
// name's extension starts, and the numbered candidates of a free name. Paths are "/"-separated;
// trailing slashes (a folder written "/a/b/") are ignored.
#include <QString>
#include <QStringView>

namespace platform {

// The last component: "c.txt" of "/a/b/c.txt", "b" of "/a/b/"; "/" stays "/", the empty path
// stays empty, a bare name is itself.
QStringView last_path_component_view(const QString& path);
QString last_path_component(const QString& path);

// The folder that holds the item: "/a/b" of "/a/b/c.txt", "/a" of "/a/b/"; "/" for an item at
// the root and for "/" itself; "." (the current folder) for a bare name; empty for the empty path.
QString folder_of(const QString& path);

// `name` in `folder`, with one "/" between them; `name` alone when there is no folder.
QString path_in_folder(const QString& folder, const QString& name);
// path_in_folder(folder_of(path), name): the path `name` would have beside the item at `path`.
QString sibling_path(const QString& path, const QString& name);

// The index in `name` (one path component) of the dot that starts its extension, or -1 when it
// has none: the last "." that is not the first character, so ".profile" has none and
// "notes." has an empty one. A dot followed by a combining mark is part of that letter, not a
// dot of its own.
qsizetype extension_dot_index(QStringView name);
// `name` without its dot and extension; the whole name when it has none.
QStringView base_name_view(QStringView name);
// The extension of `name` without its dot; empty when it has none (or an empty one).
QStringView extension_view(QStringView name);

// The `number`th candidate of a free name for `name`: the name itself up to 1, then "Report 2.pdf",
// "Report 3.pdf", … (the number goes before the extension: "notes 2", ".profile 2", "notes 2.").
QString numbered_name(const QString& name, int number);

// `path` for a text that wraps (an alert's): a word joiner (U+2060) after every "/", so that a
// line never breaks inside the path at a "/" but only at its spaces.
QString path_for_wrapped_text(const QString& path);

} // namespace platform
