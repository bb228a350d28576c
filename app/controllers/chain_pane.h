#pragma once
// The chain pane as the chain controller reaches it: the list of chain entries with its delegate
// messages, the add and remove buttons and the show-chain check box, and the making of an entry
// (with the editor of its action's kind). The controller sits below the views and never includes
// them; the pane's layout answers for them.
#include "app/models/vantlerlet_item.h"

#include <memory>
#include <vector>

class ChainList;
class QAbstractButton;

// One entry of the chain list, standing for one chain action.
class ChainEntry {
public:
    virtual ~ChainEntry() = default;
    virtual VantlerActionPtr vantler_action() const = 0;
};
using ChainEntryPtr = std::shared_ptr<ChainEntry>;
using ChainEntries = std::vector<ChainEntryPtr>;

// Told by the list, always with the list itself.
class ChainListDelegate {
public:
    virtual ~ChainListDelegate() = default;
    // After every selection made by the mouse or the keyboard (also when nothing changed).
    virtual void collectionViewSelectionDidChange(ChainList& list) = 0;
    // At every press of the mouse button in the list, before anything else happens.
    virtual void collectionViewReorderWillBegin(ChainList& list) = 0;
    // At the release of a press that dragged, while the dragged entries are still known.
    virtual void collectionViewReorderWillEnd(ChainList& list) = 0;
    // At that same release, after the drag ended; also when the order stayed as it was.
    virtual void collectionViewOrderDidChange(ChainList& list) = 0;
};

class ChainList {
public:
    virtual ~ChainList() = default;
    virtual ChainListDelegate* delegate() const = 0;
    virtual void set_delegate(ChainListDelegate* delegate) = 0;
    // The entries in their order (the same objects): the list's memento.
    virtual ChainEntries entries() const = 0;
    // Replaces the whole content; the entries keep their views and states.
    virtual void set_entries(const ChainEntries& entries) = 0;
    virtual ChainEntries selected_entries() const = 0;
    virtual void add_entries(const ChainEntries& entries) = 0;
    virtual void remove_entry(const ChainEntryPtr& entry) = 0;
    virtual void remove_all_entries() = 0;
    // Places the entries at once and scrolls the last one into view.
    virtual void scroll_to_bottom() = 0;
};

class ChainPane {
public:
    virtual ~ChainPane() = default;
    virtual ChainList* chain_list() = 0;
    virtual QAbstractButton* add_button() = 0;
    virtual QAbstractButton* remove_button() = 0;
    virtual QAbstractButton* show_chain_checkbox() = 0;
    // A new entry of the list for `action`, with a new editor of the action's kind; an action of
    // no known kind gets the placeholder editor, so it still has its place in the chain.
    virtual ChainEntryPtr make_entry(const VantlerActionPtr& action) = 0;
};
