/*
 * Holds the settings of all three edits side by side, with a mode that decides which group a
 * rename reads. The setters only store, so they can be called in any order, and settings of the
 * modes not chosen stay in place without effect. Renaming is const and passes the chosen group to
 * a static worker.
 */
#pragma once
// Inserts a text at a position of a name part, overwrites the characters after a position, or
// removes the characters between two positions; positions count from the start or the end.
// Overwrite and remove count UTF-16 units, insert counts code points.
#include "app/core/vantler.h"

#include <optional>

// The mode is stored as a plain quint64, so other values can be set; with one of those a rename
// returns the part unchanged.
enum VTCharacterVantlerMode : quint64 {
    VTCharacterVantlerInsert = 0,
    VTCharacterVantlerOverwrite = 1,
    VTCharacterVantlerRemove = 2,
};

class CharacterVantler : public Vantler {
public:
    CharacterVantler() = default;

    quint64 characterMode() const { return characterMode_; }
    void setCharacterMode(quint64 mode) { characterMode_ = mode; }
    std::optional<QString> insertText() const { return insertText_; }
    void setInsertText(const std::optional<QString>& t) { insertText_ = t; }
    std::optional<QString> overwriteText() const { return overwriteText_; }
    void setOverwriteText(const std::optional<QString>& t) { overwriteText_ = t; }
    // For each of the side settings, 1 counts from the end of the part and any other value from
    // its start.
    long insertSide() const { return insertSide_; }
    void setInsertSide(long s) { insertSide_ = s; }
    // The number of code points between the chosen side and the text; a position beyond the part
    // puts the text at the far side.
    quint64 insertPosition() const { return insertPosition_; }
    void setInsertPosition(quint64 p) { insertPosition_ = p; }
    long overwriteSide() const { return overwriteSide_; }
    void setOverwriteSide(long s) { overwriteSide_ = s; }
    quint64 overwritePosition() const { return overwritePosition_; }
    void setOverwritePosition(quint64 p) { overwritePosition_ = p; }
    long removeFromSide() const { return removeFromSide_; }
    void setRemoveFromSide(long s) { removeFromSide_ = s; }
    // Both remove positions name units that are themselves removed, counted from 0 on their own
    // side.
    quint64 removeFromPosition() const { return removeFromPosition_; }
    void setRemoveFromPosition(quint64 p) { removeFromPosition_ = p; }
    long removeToSide() const { return removeToSide_; }
    void setRemoveToSide(long s) { removeToSide_ = s; }
    quint64 removeToPosition() const { return removeToPosition_; }
    void setRemoveToPosition(quint64 p) { removeToPosition_ = p; }

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;

    // The three workers read no setting; each can be used on its own.
    static QString stringByInsertingString(const std::optional<QString>& text,
                                           const QString& filename, bool fromRight,
                                           quint64 characterIndex);
    // The result can be longer than the part, when the text reaches past its end.
    static QString stringByOverwritingString(const QString& part, bool fromRight, quint64 position,
                                             const std::optional<QString>& text);
    // With both positions on one side their order does not matter; on opposite sides, a start
    // behind the end leaves the part as it is.
    static QString stringByRemovingFromString(const QString& part, bool startFromRight,
                                              quint64 startPos, bool endFromRight, quint64 endPos);

private:
    // A new object is in insert mode without a text, so it changes no name until it is set up.
    quint64 characterMode_ = VTCharacterVantlerInsert;
    std::optional<QString> insertText_;
    std::optional<QString> overwriteText_;
    long insertSide_ = 0;
    quint64 insertPosition_ = 0;
    long overwriteSide_ = 0;
    quint64 overwritePosition_ = 0;
    long removeFromSide_ = 0;
    quint64 removeFromPosition_ = 0;
    long removeToSide_ = 0;
    quint64 removeToPosition_ = 0;
};
