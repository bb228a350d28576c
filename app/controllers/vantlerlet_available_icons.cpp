/*
 * Builds two fixed lists in matching order, each pairing a translated title with an icon name: one
 * for groups, one for single presets.
 */
#include "app/controllers/vantlerlet_available_icons.h"

#include "platform/localized_string.h"

using platform::localized;

QList<IconRecord> VantlerletAvailableIcons::vantlerlet_group_available_icons() {
    return {{localized("Elementary"), QStringLiteral("cube_group")},
            {localized("Image"), QStringLiteral("image_group")},
            {localized("Movie"), QStringLiteral("movie_group")},
            {localized("Music"), QStringLiteral("music_group")},
            {localized("Generic"), QStringLiteral("generic_group")}};
}

// The icon names follow another pattern here, "cubeItem" against "cube_group", so a name taken
// from one list does not occur in the other.
QList<IconRecord> VantlerletAvailableIcons::vantlerlet_item_available_icons() {
    return {{localized("Elementary"), QStringLiteral("cubeItem")},
            {localized("Image"), QStringLiteral("imageItem")},
            {localized("Movie"), QStringLiteral("movieItem")},
            {localized("Music"), QStringLiteral("musicItem")},
            {localized("Generic"), QStringLiteral("genericItem")}};
}
