#pragma once
// Where an item parked under a temporary name (one step of a cycle of renames, or of a change of
// letter case only) goes when it cannot simply take its new name: the one rule for a batch that
// gives up a cycle and for the next start putting back what a stopped batch left.
#include <QString>

#include <functional>

// Puts the parked item back under a name of its own, never replacing anything: `intended` (its
// new name, when it is to have it: empty for none) if free, else `original`, else a free name
// made from its original as the program numbers free names ("photo 2.jpg"). `move` moves the
// item to the path it is given without replacing anything there and answers errno (0: moved).
// Either of the two names may be refused for a reason of its own (too long for the disk); free
// names are refused alike, so the first refusal of one other than a name taken ends the search.
// Answers where the item is now, or empty when it stays where it is (`error`: the last refusal).
QString put_back_parked_item(const QString& original, const QString& intended,
                             const std::function<int(const QString& target)>& move, int* error);
