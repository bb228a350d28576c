#pragma once
// Every notification name of the program, spelled once. The class that posts a notification keeps
// its class constant (RenameController::FilesDoneRenamingNotification, …), which refers here; a
// part that listens for what a higher layer posts (the presets store for the chain editor's
// updates, the application shell for the converters' failures) takes the name from here instead
// of including that layer. The platform's own names (undo, user defaults) stay with the platform.
#include <QString>

namespace notification_names {

// Rename actions and the chain.
inline const QString VantlerActionDidUpdateNotification =
    QStringLiteral("VTVantlerActionDidUpdateNotification");
inline const QString ChainDidUpdateNotification = QStringLiteral("VTChainDidUpdateNotification");
// Its user-info key, true when only the transforms were made again because files were added or
// removed: the chain's actions, and so the preset, are as they were.
inline const QString ChainDidUpdateForFilesKey = QStringLiteral("forFiles");
inline const QString VantlerLayoutSwitchedNotification =
    QStringLiteral("VTVantlerLayoutSwitchedNotification");
inline const QString RandomNumbersLayoutRefreshedNotification =
    QStringLiteral("VTRandomNumbersLayoutRefreshedNotification");

// Presets.
inline const QString VantlerletSelectedNotification =
    QStringLiteral("VantlerletSelectedNotification");
inline const QString VantlerletDidUpdateNotification =
    QStringLiteral("VTVantlerletDidUpdateNotification");
inline const QString VantlerletGroupDidUpdateNotification =
    QStringLiteral("VTVantlerletGroupDidUpdateNotification");
inline const QString JSONToVantlerletConversionFailed =
    QStringLiteral("VTJSONToVantlerletConversionFailed");
inline const QString PresetToVantlerletConversionFailed =
    QStringLiteral("VTPresetToVantlerletConversionFailed");

// The file list and the selection.
inline const QString FileAmountChangedNotification =
    QStringLiteral("VTFileAmountChangedNotification");
inline const QString FilesWillBeRenamedNotification =
    QStringLiteral("VTFilesWillBeRenamedNotification");
inline const QString FilesWillBeAddedNotification =
    QStringLiteral("VTFilesWillBeAddedNotification");
inline const QString FileSelectionChangedNotification =
    QStringLiteral("FileSelectionChangedNotification");

// Rename batches, progress, statistics and the log.
inline const QString FilesDoneRenamingNotification =
    QStringLiteral("VTFilesDoneRenamingNotification");
// Its user-info key for the preview's generation when the end was told.
inline const QString FilesDoneRenamingPreviewKey = QStringLiteral("preview");
// Its user-info keys for how many files failed and whether the batch was cancelled.
inline const QString FilesDoneRenamingFailuresKey = QStringLiteral("failures");
inline const QString FilesDoneRenamingCancelledKey = QStringLiteral("cancelled");
inline const QString FinishedRenamingNotification = QStringLiteral("FinishedRenamingNotification");
inline const QString ProgressStartedNotification = QStringLiteral("VTProgressStartedNotification");
inline const QString ProgressEndedNotification = QStringLiteral("VTProgressEndedNotification");
inline const QString RenameStatisticsDidPerformEnoughRenamesNotification =
    QStringLiteral("VTRenameStatisticsDidPerformEnoughRenamesNotification");
inline const QString VTLoggerURLDidFailNotification = QStringLiteral("VTLoggerURLDidFail");

// The main window.
inline const QString DidLayoutNotification = QStringLiteral("DidLayoutNotification");
inline const QString VantlerletChainToggled = QStringLiteral("VTVantlerletChainToggled");

} // namespace notification_names
