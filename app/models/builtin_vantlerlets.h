#pragma once
// The factory presets: the presets and groups a user finds on the first start. Every call
// builds a complete new set; nothing is shared between entries or between calls.
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"

class BuiltinVantlerlets {
public:
    // Two presets, then the groups "Music", "Photos", "Archiving" and "Miscellaneous".
    QList<VantlerletPtr> all() const;

private:
    VantlerletPtr search_replace_vantlerlet() const;
    VantlerletPtr numbers_vantlerlet() const;
    VantlerletPtr music_group() const;
    VantlerletPtr music_artist_title_vantlerlet() const;
    VantlerletPtr music_artist_album_title_vantlerlet() const;
    VantlerletPtr music_prepend_track_number_vantlerlet() const;
    VantlerletPtr music_lowercase_mp3_extension() const;
    VantlerletPtr image_group() const;
    VantlerletPtr image_append_dimensions_vantlerlet() const;
    VantlerletPtr image_insert_day_taken_vantlerlet() const;
    VantlerletPtr image_add_camera_name_vantlerlet() const;
    VantlerletPtr image_fix_jpg_extension_vantlerlet() const;
    VantlerletPtr archiving_group() const;
    VantlerletPtr archiving_titleize_vantlerlet() const;
    VantlerletPtr archiving_insert_date_created_vantlerlet() const;
    VantlerletPtr archiving_change_file_extension_vantlerlet() const;
    VantlerletPtr other_group() const;
    VantlerletPtr remove_text_vantlerlet() const;
    VantlerletPtr prepend_folder_name_vantlerlet() const;
    VantlerletPtr change_file_extension_vantlerlet(const QString& name, const QString& from,
                                                   const QString& to) const;
};
