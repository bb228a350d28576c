/*
 * Fills the menu with five digit styles and two letter styles, each tagged with its
 * VTNumerizeNumberingMode value.
 */
#include "app/layouts/chain/vantler_actions/numbers_numbering_menu.h"

#include "app/models/vantlers/numerize_vantler.h"
#include "platform/menu_validation.h"

void NumbersNumberingMenu::layout() {
    const auto item = [this](const char* title, VTNumerizeNumberingMode mode) {
        platform::set_menu_item_tag(add_item(QString::fromLatin1(title)), int(mode));
    };
    item("1, 2, 3, ...", VTNumerizeNumberingModeSingleDigit);
    item("01, 02, 03, ...", VTNumerizeNumberingModeDoubleDigit);
    item("001, 002, 003, ...", VTNumerizeNumberingModeTripleDigit);
    item("0001, 0002, 0003, ...", VTNumerizeNumberingModeQuadrupleDigit);
    item("00001, 00002, 00003, ...", VTNumerizeNumberingModeQuintupleDigit);
    // The digit styles take positions 0 to 4 and the separator 5, which puts the lowercase letters
    // at 6 and the uppercase ones at 7. NumbersLayout binds by position, so removing the separator
    // would shift both.
    add_separator();
    item("a, b, c, d, ...", VTNumerizeNumberingModeLowercaseAlphabet);
    item("A, B, C, D, ...", VTNumerizeNumberingModeUppercaseAlphabet);
}
