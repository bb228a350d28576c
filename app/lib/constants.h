/*
 * Holds only integers and strings, reached through the class name without an object. The string
 * keys tie the running program to settings written earlier, so a constant can be renamed freely,
 * but changing its text leaves a value saved under the old text unread. The strings are inline
 * static members, so many source files can include them and still share one object for each.
 */
#pragma once
// Named values shared across the program: user-defaults keys, row heights, status-display modes
// and menu-item tags. Readers always use the constant, never the literal.
#include <QString>

class Constants {
public:
    Constants() = delete;

    // Kept as text, not as a number: "2.0" and "2" are different values in a string comparison.
    inline static const QString VantlerletModelVersion = QStringLiteral("2.0");

    // User-defaults keys.
    inline static const QString PrefsRenameTechnique = QStringLiteral("RenameTechnique");
    inline static const QString VTUseStatusItemKey = QStringLiteral("UseStatusItem");
    // The saved text need not follow the constant's name: this one is stored as "presets", with no
    // prefix.
    inline static const QString VTPresetsKey = QStringLiteral("presets");
    inline static const QString PrefsAutoClearList = QStringLiteral("AutoClearList");
    inline static const QString VTFileTableSortDescriptor =
        QStringLiteral("VTFileTableSortDescriptor");
    inline static const QString VTFileTableSortColumnIdentifier =
        QStringLiteral("VTFileTableSortColumnIdentifier");
    inline static const QString VTNumberOfRenames = QStringLiteral("VTNumberOfRenames");
    inline static const QString VTNumberOfFilesRenamed = QStringLiteral("VTNumberOfFilesRenamed");
    inline static const QString VTTrackStatistics = QStringLiteral("TrackStatistics");
    inline static const QString VTManualRenameTime = QStringLiteral("ManualRenameTime");
    inline static const QString PrefsSuppressWarnAliasesResolvedOnDockDrop =
        QStringLiteral("SuppressWarnAliasesResolved");
    inline static const QString PrefsLogFilePath = QStringLiteral("LogFilePath");
    inline static const QString StatusBarViewMode = QStringLiteral("VTStatusBarViewMode");
    // The key's text has "Statistic" in the singular, unlike the constant's name; that spelling is
    // part of the key.
    inline static const QString VTPreviousStatisticsNotificationTime =
        QStringLiteral("PreviousStatisticNotificationTime");
    inline static const QString VTSuppressStatisticsNotification =
        QStringLiteral("SuppressStatisticsNotification");
    inline static const QString VTVantlerletOutlineViewExpandedItems =
        QStringLiteral("VTVantlerletOutlineViewExpandedItems");
    inline static const QString VTVantlerletOutlineViewSelectedItem =
        QStringLiteral("VTVantlerletOutlineViewSelectedItem");
    inline static const QString VTVantlerletChainHiddenItems =
        QStringLiteral("VTVantlerletChainHiddenItems");
    inline static const QString VTSuppressWarnFilesRemoved =
        QStringLiteral("VTSuppressWarnFilesRemoved");

    // Row heights, in points.
    static constexpr int VANTLERLETS_ROW_HEIGHT = 38;
    static constexpr int FILES_ROW_HEIGHT = 36;

    // Status-display modes (values stored under StatusBarViewMode).
    static constexpr int StatusTabViewProgressBar = 2;
    static constexpr int StatusTabViewFileCount = 1;
    // Zero is a real mode, so it cannot also stand for "nothing stored". Renumbering the modes
    // would change the meaning of a value already saved.
    static constexpr int StatusTabViewStatsNotification = 0;

    // Menu-item tags.
    static constexpr int RemoveSelectedFilesMenuItem = 1;
    static constexpr int RemoveAllFilesMenuItem = 2;
    static constexpr int ExportSingleVantlerletMenuItem = 3;
    static constexpr int ShowStatsItem = 4;
    static constexpr int EditVantlerletMenuItem = 5;
    static constexpr int ShowReleaseNotesMenuItem = 6;
    static constexpr int ApplyChangesItem = 7;
    static constexpr int DuplicateVantlerlet = 8;
    // The tags 1 to 9 are all taken and distinct; a repeated number would make two items
    // indistinguishable by tag.
    static constexpr int RemoveUnaffectedFilesMenuItem = 9;
};
