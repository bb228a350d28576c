#pragma once
// The base of every name transform: cuts a name into base name and extension, hands the part
// selected by filePart to a hook that subclasses override, cleans the result and rejoins it.
// A transform is configured once and then only asked for names, from any thread.
//
// Names are asked for an item (RenameItem): its path, its list position and, where the caller
// has it, the loaded file's record. The path-and-index entry points are thin forms of the same.
#include "app/core/rename_item.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

enum VTFilePart : long {
    VTFilePartNameOnly = 0,
    VTFilePartNameAndExtension = 1,
    VTFilePartExtensionOnly = 2,
};

class Vantler;
class ChainVantler;
class CharacterVantler;
class NumerizeVantler;
class SearchReplaceVantler;

using VantlerPtr = std::shared_ptr<const Vantler>;
using VantlerList = std::vector<VantlerPtr>;

class Vantler {
public:
    Vantler() = default;
    virtual ~Vantler() = default;
    Vantler(const Vantler&) = delete;
    Vantler& operator=(const Vantler&) = delete;

    long filePart() const { return filePart_; }
    void setFilePart(long part) { filePart_ = part; }

    // The new last path component of `item`.
    virtual QString stringByRenamingItem(const RenameItem& item) const;
    // The split, hook and rejoin step applied to `accumulatedNewName`.
    QString stringByRenamingItem(const RenameItem& item, const QString& accumulatedNewName) const;

    // The same for the item at `path`, at list position `index`, without its record.
    QString stringByRenamingItemAtPath(const QString& path, quint64 index) const;
    QString stringByRenamingItemAtPath(const QString& path, const QString& accumulatedNewName,
                                       quint64 index) const;

    // The hook: the new text of `part`. The base returns it unchanged.
    virtual QString stringByRenamingString(const QString& part, const QString& path,
                                           quint64 index) const;

    // The hook as the split step calls it: on a view of the part, for the item, giving nothing
    // when the part stays as it is, so an unchanged name costs no copies. The default hands a
    // copy of the part to stringByRenamingString with the item's path and index; a subclass
    // overrides one of the two (a subclass that overrides this one implements
    // stringByRenamingString through it).
    virtual std::optional<QString> renamePart(QStringView part, const RenameItem& item) const;

    // Class factories; each makes a new transform that the caller owns and then sets filePart.
    static std::unique_ptr<ChainVantler> vantlerByChainingVantlers(VantlerList vantlers);
    static std::unique_ptr<CharacterVantler>
    vantlerForInsertingText(const QString& text, quint64 atPosition, long fromSide);
    static std::unique_ptr<CharacterVantler>
    vantlerForOverwritingText(const QString& text, quint64 atPosition, long fromSide);
    static std::unique_ptr<CharacterVantler>
    vantlerForRemovingCharactersFromPosition(quint64 fromPosition, long fromSide,
                                             quint64 toPosition, long toSide);
    static std::unique_ptr<NumerizeVantler>
    vantlerForNumberingWithMode(quint64 mode, quint64 offset, quint64 step,
                                const QString& insertText, long format);
    static std::unique_ptr<NumerizeVantler>
    vantlerByRandomlyNumberingFilesWithTotalCount(quint64 totalCount, quint64 numberOfDigits,
                                                  const QString& insertText, long format);
    static std::unique_ptr<SearchReplaceVantler>
    vantlerForReplacingString(const QString& searchString, const QString& withString,
                              bool isCaseSensitive);
    static std::unique_ptr<SearchReplaceVantler> vantlerForReplacingRegex(const QString& pattern,
                                                                          const QString& withString,
                                                                          bool isCaseSensitive);

    // Name helpers shared by the transforms, with the rules of platform/path_names.h.
    // The last path component: trailing slashes are ignored, "/" stays "/", the empty path
    // stays empty.
    static QString lastPathComponent(const QString& path);
    // The same as a view into `path`.
    static QStringView lastPathComponentView(const QString& path);
    // Index of the dot that starts the extension of `name`, or -1 when it has none. A dot that
    // begins a combining sequence (followed by a combining mark) is not a dot of its own.
    static qsizetype extensionDotIndex(QStringView name);

private:
    long filePart_ = VTFilePartNameOnly;
};
