#pragma once
// The commands that stand in more than one menu (the main menu, the file list's and the presets'
// menus): each has one title and one mnemonic letter wherever it is.
namespace menu_commands {

struct Command {
    const char* title; // the key of its localized title
    char mnemonic;     // a letter of that title
};

inline constexpr Command kAddFiles{"Add Files…", 'a'};
inline constexpr Command kRemoveSelectedFiles{"Remove Selected Files", 'r'};
inline constexpr Command kRemoveAllFiles{"Remove All Files", 'l'};
inline constexpr Command kEditVantlerlet{"Edit Vantlerlet…", 'e'};
inline constexpr Command kDuplicateVantlerlet{"Duplicate Vantlerlet", 'd'};
inline constexpr Command kExportAllVantlerlets{"Export All Vantlerlets…", 'x'};
inline constexpr Command kExportVantlerlet{"Export Vantlerlet…", 'p'};
inline constexpr Command kImportVantlerlets{"Import Vantlerlets…", 'i'};

} // namespace menu_commands
