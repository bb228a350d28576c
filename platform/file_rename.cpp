#include "platform/file_rename.h"

#include "platform/logging.h"
#include "platform/path_names.h"

#include <QDebug>
#include <QFile>
#include <QRandomGenerator>

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> g_no_replace_refused{false};
std::atomic<bool> g_has_rename_hook{false};
RenameHook g_rename_hook;
thread_local ParkListener* t_park_listener = nullptr;

// The test hook's answer before a rename (0: go on).
int hook_before(const QString& from, const QString& to) {
    return g_has_rename_hook.load(std::memory_order_relaxed) ? g_rename_hook(from, to, false) : 0;
}
void hook_after(const QString& from, const QString& to) {
    if (g_has_rename_hook.load(std::memory_order_relaxed))
        g_rename_hook(from, to, true);
}

const char* const kCommentAttribute = "user.xdg.comment";

int errno_for_gio_error(const GError* error) {
    if (!error || error->domain != G_IO_ERROR)
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_EXISTS:
        return EEXIST;
    case G_IO_ERROR_NOT_FOUND:
        return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
        return EACCES;
    case G_IO_ERROR_INVALID_FILENAME:
    case G_IO_ERROR_INVALID_ARGUMENT:
        return EINVAL;
    case G_IO_ERROR_FILENAME_TOO_LONG:
        return ENAMETOOLONG;
    case G_IO_ERROR_NO_SPACE:
        return ENOSPC;
    case G_IO_ERROR_READ_ONLY:
        return EROFS;
    case G_IO_ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case G_IO_ERROR_IS_DIRECTORY:
        return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY:
        return ENOTDIR;
    case G_IO_ERROR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

int remove_entry(const char* path, const struct stat*, int type, struct FTW*) {
    const int rc = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
    return rc == 0 ? 0 : errno;
}

// QFile::encodeName into `bytes`, with the common all-ASCII path narrowed at once: a batch
// encodes two paths for every rename.
void encode_into(const QString& path, QByteArray& bytes) {
    const char16_t* const begin = reinterpret_cast<const char16_t*>(path.constData());
    const char16_t* const end = begin + path.size();
    if (std::any_of(begin, end, [](char16_t c) { return c >= 0x80; })) {
        bytes = QFile::encodeName(path);
        return;
    }
    bytes.resize(path.size());
    std::transform(begin, end, bytes.data(), [](char16_t c) { return char(c); });
}

QByteArray encoded(const QString& path) {
    QByteArray bytes;
    encode_into(path, bytes);
    return bytes;
}

// The item itself under another spelling, as on a volume that ignores letter case.
bool is_other_spelling_of_same_item(const QString& from, const QString& to) {
    return same_item(from, to) == SameItem::OtherSpelling;
}

// Whether a rename refused its flags (a FUSE volume answers EINVAL for them), not the move.
bool flags_refused(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// rename(2) that never replaces, on encoded paths and without the test hook: the no-replace
// flag, or where the file system refuses it, lstat right before a plain rename.
int move_no_replace(const QByteArray& f, const QByteArray& t) {
    if (!g_no_replace_refused.load()) {
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (!flags_refused(errno))
            return errno;
    }
    struct stat st;
    if (::lstat(t.constData(), &st) == 0)
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// A case-only rename on a volume that ignores case: rename(2) may succeed and leave the old
// spelling (the volume finds the new name to be the item itself), so the folder is asked, and
// where it still shows the old spelling the item goes through a temporary name. The listener
// hears that the item left the temporary name only once it has.
int rename_to_other_spelling(const QString& from, const QString& to, const QByteArray& f,
                             const QByteArray& t) {
    const QString folder = folder_of(to);
    const QString name = last_path_component(to);
    if (::rename(f.constData(), t.constData()) != 0)
        return errno;
    if (has_exact_entry(folder, name))
        return 0;
    const QString temporary = unused_hidden_path(folder, QString(), QStringLiteral("swap"));
    const QByteArray tmp = QFile::encodeName(temporary);
    if (t_park_listener)
        t_park_listener->will_park(temporary, from, to);
    if (const int parked = move_no_replace(t, tmp); parked != 0) {
        // Never moved: the item is where it was.
        if (t_park_listener)
            t_park_listener->did_unpark(temporary);
        return parked;
    }
    int error = move_no_replace(tmp, t);
    if (error != 0) {
        // Back under its old spelling; never left under the temporary name unless that fails
        // too, and then the listener still knows where it is.
        if (const int back = move_no_replace(tmp, f); back != 0) {
            qCWarning(lcPlatform).noquote()
                << "ERROR moving" << temporary << "back to" << from << ":" << std::strerror(back);
            return error;
        }
    }
    if (t_park_listener)
        t_park_listener->did_unpark(temporary);
    if (error == 0 && !has_exact_entry(folder, name))
        error = EIO;
    return error;
}

// Replacing another name of the same file: the file already has the new name, so only the old
// one goes; done once the disk shows it.
int remove_other_link(const QString& from, const QString& to, const QByteArray& f) {
    if (::unlink(f.constData()) != 0)
        return errno;
    return item_exists(from) || !item_exists(to) ? EIO : 0;
}

} // namespace

QString filesystem_name_from_display(const QString& display_name) {
    QString name = display_name;
    name.replace(QLatin1Char('/'), QLatin1Char(':'));
    return name;
}

NameProblem check_filesystem_name(const QString& filesystem_name) {
    if (filesystem_name.isEmpty())
        return NameProblem::Empty;
    if (filesystem_name == QLatin1String("."))
        return NameProblem::Dot;
    if (filesystem_name == QLatin1String(".."))
        return NameProblem::DotDot;
    if (filesystem_name.contains(QChar(0)))
        return NameProblem::ContainsNul;
    if (filesystem_name.contains(QLatin1Char('/')))
        return NameProblem::ContainsSlash;
    // No UTF-16 unit takes more than three bytes: most names are plainly short enough.
    if (filesystem_name.size() * 3 > 255 && QFile::encodeName(filesystem_name).size() > 255)
        return NameProblem::TooLong;
    return NameProblem::None;
}

QString describe_name_problem(NameProblem problem) {
    switch (problem) {
    case NameProblem::None:
        return QString();
    case NameProblem::Empty:
        return QStringLiteral("the name is empty");
    case NameProblem::Dot:
    case NameProblem::DotDot:
        return QStringLiteral("the name names a folder, not an item in it");
    case NameProblem::TooLong:
        return QStringLiteral("the name is longer than 255 bytes");
    case NameProblem::ContainsNul:
        return QStringLiteral("the name contains a NUL character");
    case NameProblem::ContainsSlash:
        return QStringLiteral("the name contains a path separator");
    }
    return QString();
}

namespace {

std::optional<ItemId> item_id_of(const char* native_path) {
    struct statx stx {};
    if (::statx(AT_FDCWD, native_path, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &stx) != 0)
        return std::nullopt;
    ItemId id{makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino};
    if (stx.stx_mask & STATX_BTIME)
        id.birth = qint64(stx.stx_btime.tv_sec) * 1000000000 + stx.stx_btime.tv_nsec;
    return id;
}

} // namespace

// The renames proper, given both paths already encoded for the system.
static int rename_no_replace_encoded(const QString& from, const QString& to, const QByteArray& f,
                                     const QByteArray& t);
static int rename_replacing_encoded(const QString& from, const QString& to, const QByteArray& f,
                                    const QByteArray& t);

std::optional<ItemId> item_id(const QString& path) {
    return item_id_of(encoded(path).constData());
}

bool item_exists(const QString& path) {
    return item_id(path).has_value();
}

bool is_directory(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_symbolic_link(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_same_item(const QString& a, const QString& b) {
    const auto ia = item_id(a);
    const auto ib = item_id(b);
    return ia && ib && *ia == *ib;
}

SameItem same_item(const QString& from, const QString& to) {
    if (from == to || !is_same_item(from, to))
        return SameItem::No;
    // One entry found under two spellings only where the folder ignores case; where it lists
    // the destination's own spelling too, that is a name of its own.
    if (folder_of(from) == folder_of(to) &&
        !has_exact_entry(folder_of(to), last_path_component(to)))
        return SameItem::OtherSpelling;
    return SameItem::OtherLink;
}

bool has_exact_entry(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const QByteArray wanted = QFile::encodeName(name);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (wanted == entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

ParkListener* set_park_listener(ParkListener* listener) {
    return std::exchange(t_park_listener, listener);
}

int rename_no_replace(const QString& from, const QString& to, std::optional<ItemId>* moved) {
    // A batch renames one item after another on its thread: the room for the encoded paths is
    // kept from one rename to the next. Nothing called from here uses it.
    thread_local QByteArray f, t;
    if (const int refused = hook_before(from, to); refused != 0)
        return refused;
    encode_into(from, f);
    encode_into(to, t);
    const int error = rename_no_replace_encoded(from, to, f, t);
    if (error == 0) {
        hook_after(from, to);
        if (moved)
            *moved = item_id_of(t.constData());
    }
    return error;
}

int rename_no_replace(const QString& from, const QString& to) {
    return rename_no_replace(from, to, nullptr);
}

static int rename_no_replace_encoded(const QString& from, const QString& to, const QByteArray& f,
                                     const QByteArray& t) {
    if (!g_no_replace_refused.load()) {
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        const int error = errno;
        if (error == EEXIST) {
            if (!is_other_spelling_of_same_item(from, to))
                return EEXIST;
            return rename_to_other_spelling(from, to, f, t);
        }
        // Only a refused flag falls through to the checked form.
        if (!flags_refused(error))
            return error;
    }
    if (item_exists(to)) {
        if (!is_other_spelling_of_same_item(from, to))
            return EEXIST;
        return rename_to_other_spelling(from, to, f, t);
    }
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

int rename_replacing(const QString& from, const QString& to, std::optional<ItemId>* moved) {
    if (const int refused = hook_before(from, to); refused != 0)
        return refused;
    const QByteArray f = encoded(from);
    const QByteArray t = encoded(to);
    int error = 0;
    switch (same_item(from, to)) {
    case SameItem::OtherLink:
        error = remove_other_link(from, to, f);
        break;
    case SameItem::OtherSpelling:
        error = rename_to_other_spelling(from, to, f, t);
        break;
    case SameItem::No:
        error = rename_replacing_encoded(from, to, f, t);
        break;
    }
    if (error == 0) {
        hook_after(from, to);
        if (moved)
            *moved = item_id_of(t.constData());
    }
    return error;
}

int rename_replacing(const QString& from, const QString& to) {
    return rename_replacing(from, to, nullptr);
}

static int rename_replacing_encoded(const QString& from, const QString& to, const QByteArray& f,
                                    const QByteArray& t) {
    if (::rename(f.constData(), t.constData()) == 0)
        return 0;
    const int error = errno;
    // rename(2) will not put a folder in place of something that is no folder (a symbolic link
    // most often). The user agreed to replace that item, so the two trade places and the item
    // that was there goes; it is never a folder, so the unlink cannot take a folder with it.
    struct stat target {};
    if (error != ENOTDIR || !is_directory(from) || ::lstat(t.constData(), &target) != 0 ||
        S_ISDIR(target.st_mode))
        return error;
    // A file system that refuses the no-replace flag refuses the exchange as well.
    if (g_no_replace_refused.load())
        errno = EINVAL;
    else if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_EXCHANGE) == 0) {
        if (::unlink(f.constData()) != 0)
            qCWarning(lcPlatform).noquote()
                << "ERROR removing replaced item now at" << from << ":" << std::strerror(errno);
        return 0;
    }
    if (!flags_refused(errno))
        return errno;
    // No exchange on this file system: the replaced item waits aside until the folder is in.
    const QString aside = unused_hidden_path(folder_of(to), QString(), QStringLiteral("replaced"));
    if (t_park_listener)
        t_park_listener->will_park(aside, to, to);
    if (const int moved = rename_no_replace(to, aside); moved != 0) {
        if (t_park_listener)
            t_park_listener->did_unpark(aside);
        return moved;
    }
    if (const int renamed = rename_no_replace(from, to); renamed != 0) {
        if (const int back = rename_no_replace(aside, to); back != 0)
            qCWarning(lcPlatform).noquote()
                << "ERROR moving" << aside << "back to" << to << ":" << std::strerror(back);
        else if (t_park_listener)
            t_park_listener->did_unpark(aside);
        return renamed;
    }
    if (::unlink(QFile::encodeName(aside).constData()) != 0)
        qCWarning(lcPlatform).noquote()
            << "ERROR removing replaced item" << aside << ":" << std::strerror(errno);
    else if (t_park_listener)
        t_park_listener->did_unpark(aside);
    return 0;
}

int set_display_name(const QString& path, const QString& new_name, QString* error_text) {
    const QString destination = path_in_folder(folder_of(path), new_name);
    if (const int refused = hook_before(path, destination); refused != 0) {
        if (error_text)
            *error_text = QString::fromLocal8Bit(std::strerror(refused));
        return refused;
    }
    const QByteArray p = QFile::encodeName(path);
    GFile* file = g_file_new_for_path(p.constData());
    GError* error = nullptr;
    GFile* renamed = g_file_set_display_name(file, new_name.toUtf8().constData(), nullptr, &error);
    int result = 0;
    if (!renamed) {
        result = errno_for_gio_error(error);
        if (error_text)
            *error_text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
        if (error)
            g_error_free(error);
    } else {
        g_object_unref(renamed);
        hook_after(path, destination);
    }
    g_object_unref(file);
    return result;
}

int set_display_name_replacing(const QString& path, const QString& new_name, QString* error_text) {
    const QString folder = folder_of(path);
    const QString destination = path_in_folder(folder, new_name);
    if (!item_exists(destination))
        return set_display_name(path, new_name, error_text);
    const SameItem same = same_item(path, destination);
    if (same != SameItem::No) {
        // The item itself, under another spelling or another name: the rename(2) rules apply.
        const int error = same == SameItem::OtherLink
                              ? remove_other_link(path, destination, QFile::encodeName(path))
                              : rename_no_replace(path, destination);
        if (error != 0 && error_text)
            *error_text = QString::fromLocal8Bit(std::strerror(error));
        return error;
    }

    const QString aside = unused_hidden_path(folder, new_name, QStringLiteral("replaced"));
    if (t_park_listener)
        t_park_listener->will_park(aside, destination, destination);
    if (const int error = rename_no_replace(destination, aside); error != 0) {
        if (t_park_listener)
            t_park_listener->did_unpark(aside);
        if (error_text)
            *error_text = QString::fromLocal8Bit(std::strerror(error));
        return error;
    }
    const int error = set_display_name(path, new_name, error_text);
    if (error != 0) {
        // The replaced item goes back; should that fail too, it stays aside, never deleted.
        if (const int back = rename_no_replace(aside, destination); back != 0)
            qCWarning(lcPlatform).noquote() << "ERROR moving" << aside << "back to" << destination
                                            << ":" << std::strerror(back);
        else if (t_park_listener)
            t_park_listener->did_unpark(aside);
        return error;
    }
    if (const int removed = remove_item_recursively(aside); removed != 0)
        qCWarning(lcPlatform).noquote()
            << "ERROR removing replaced item" << aside << ":" << std::strerror(removed);
    else if (t_park_listener)
        t_park_listener->did_unpark(aside);
    return 0;
}

QString unused_hidden_path(const QString& folder, const QString& base_name, const QString& tag) {
    Q_UNUSED(base_name);
    for (;;) {
        const QString candidate = path_in_folder(
            folder, QStringLiteral(".vantler-%1-%2")
                        .arg(tag)
                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (!item_exists(candidate))
            return candidate;
    }
}

int remove_item_recursively(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.constData()) == 0 ? 0 : errno;
    const int rc = ::nftw(p.constData(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    return rc == -1 ? errno : rc;
}

std::optional<QString> file_comment(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    const ssize_t size = ::lgetxattr(p.constData(), kCommentAttribute, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray value(size, Qt::Uninitialized);
    const ssize_t read = ::lgetxattr(p.constData(), kCommentAttribute, value.data(), value.size());
    if (read < 0)
        return std::nullopt;
    value.truncate(read);
    return QString::fromUtf8(value);
}

int set_file_comment(const QString& path, const QString& comment) {
    const QByteArray value = comment.toUtf8();
    return ::lsetxattr(QFile::encodeName(path).constData(), kCommentAttribute, value.constData(),
                       value.size(), 0) == 0
               ? 0
               : errno;
}

void set_no_replace_flag_refused_for_testing(bool refused) {
    g_no_replace_refused = refused;
}

void set_rename_hook_for_testing(RenameHook hook) {
    g_has_rename_hook = false;
    g_rename_hook = std::move(hook);
    g_has_rename_hook = bool(g_rename_hook);
}

} // namespace platform
