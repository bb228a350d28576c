#pragma once
// The icons offered for groups and for presets in the name-and-icon sheet, in menu order. Each
// call builds new records with the titles translated at that moment.
#include <QList>
#include <QString>

struct IconRecord {
    QString title;
    QString icon_name;
};

class VantlerletAvailableIcons {
public:
    static QList<IconRecord> vantlerlet_group_available_icons();
    static QList<IconRecord> vantlerlet_item_available_icons();
};
