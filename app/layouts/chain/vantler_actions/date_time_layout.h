#pragma once
// The editor of the "date and time" action: the date source pop-up, the format token field and,
// under it, a palette of the filename and one form each of year, month, day, hour, minute,
// second and AM/PM, to be dragged into the format. The editor answers its token fields itself:
// as the image and music editors do, and besides, a date or time token in the format field has
// a menu of the other forms of its field (two- or four-digit year, numeric or named month,
// 12- or 24-hour clock, padded or not), and choosing one puts that form in the token's place.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/models/token.h"
#include "platform/token_field.h"

class QAction;
namespace platform {
class PopUpButton;
} // namespace platform

class DateTimeLayout : public VantlerActionLayout,
                       public ChainLayoutHelpers,
                       public platform::TokenFieldDelegate {
    Q_OBJECT
public:
    ~DateTimeLayout() override;

    int vantler_height() const override { return 350; }

    platform::TokenField* format_field();
    platform::TokenField* filename_token();
    platform::TokenField* year_token();
    platform::TokenField* month_token();
    platform::TokenField* day_token();
    platform::TokenField* hour_token();
    platform::TokenField* minute_token();
    platform::TokenField* second_token();
    platform::TokenField* am_pm_token();
    platform::PopUpButton* date_time_pop_up();

    // The seventeen date and time field tokens, shortest form of each field first.
    const TokenList& all_tokens() const { return all_tokens_; }
    // The forms of the token's field: the entries of all_tokens with its label, in order.
    TokenList same_date_time_fields_as(const TokenPtr& token) const;
    // The action of a variant menu item: its form takes the place of the token the menu was
    // opened for, as a token of its own.
    void replace_field_in_token(QAction* sender);

    QString displayStringForRepresentedObject(platform::TokenField& field,
                                              const QVariant& object) override;
    QVariant representedObjectForEditingString(platform::TokenField& field,
                                               const QString& editing_string) override;
    std::optional<QString> editingStringForRepresentedObject(platform::TokenField& field,
                                                             const QVariant& object) override;
    platform::TokenStyle styleForRepresentedObject(platform::TokenField& field,
                                                   const QVariant& object) override;
    bool hasMenuForRepresentedObject(platform::TokenField& field, const QVariant& object) override;
    QMenu* menuForRepresentedObject(platform::TokenField& field, const QVariant& object) override;
    bool writeRepresentedObjects(platform::TokenField& field, const QVariantList& objects,
                                 QMimeData& pasteboard) override;
    std::optional<QVariantList> readFromPasteboard(platform::TokenField& field,
                                                   const QMimeData& pasteboard) override;

protected:
    void setup_fields() override;
    void layout() override;
    void setup_next_key_views() override;

private:
    void setup_tokens();
    void setDateTimeFieldAtIndex(int index, platform::TokenField* field);

    void date_time_label_style();
    void date_time_pop_up_style();
    void format_label_style();
    void format_field_style();
    void drag_format_label_style();
    void filename_token_style();
    void year_token_style();
    void month_token_style();
    void day_token_style();
    void hour_token_style();
    void minute_token_style();
    void second_token_style();
    void am_pm_token_style();
    // The palette look: a label showing the text as one token, sized to it, answered here.
    void token_style(const QString& text);

    platform::TokenField* token_field(const char* identifier);

    TokenList all_tokens_;
};
