/*
 * Builds presets and converts them to and from records, with their actions going through the
 * action records. Both from_h() and copy() make actions through action_from_h(), so an installed
 * reader affects loading and duplicating alike. Reading is all or nothing: one bad action makes
 * the whole preset fail with VantlerletRecordError.
 */
#include "app/models/vantlerlet_item.h"

#include "app/models/vantler_actions/vantler_action.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"

namespace {

// A function-local static is built on first use, so it is ready even if a reader is installed
// during static initialisation. It is shared by the whole process.
VantlerletItem::ActionReader& installed_reader() {
    static VantlerletItem::ActionReader reader;
    return reader;
}

} // namespace

VantlerletItemPtr VantlerletItem::create(const QString& name, const VantlerActionList& actions,
                                         const VantlerletGroupPtr& parent,
                                         const QString& icon_name) {
    auto item = std::make_shared<VantlerletItem>(Token{});
    item->set_name(name);
    item->set_actions(actions);
    item->set_parent(parent);
    item->set_icon_name(icon_name);
    return item;
}

nlohmann::ordered_json VantlerletItem::to_h() const {
    nlohmann::ordered_json actions = nlohmann::ordered_json::array();
    // Null entries are left out, so the written list can be shorter than actions_.
    for (const VantlerActionPtr& action : actions_)
        if (action)
            actions.push_back(action->to_h().to_json());
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["name"] = text_value(name());
    record["actions"] = std::move(actions);
    record["icon_name"] = text_value(icon_name());
    return record;
}

// Each action is rebuilt from its own record, so the copy shares no action object with the
// original. What an action leaves out of its record is therefore not copied. The result has the
// original's parent link but is not yet in that parent's list.
VantlerletPtr VantlerletItem::copy() const {
    VantlerActionList copies;
    copies.reserve(actions_.size());
    for (const VantlerActionPtr& action : actions_)
        if (action)
            copies.append(action_from_h(action->to_h()));
    return create(name(), copies, parent(), icon_name());
}

VantlerletItemPtr VantlerletItem::from_h(const nlohmann::ordered_json& record) {
    if (!record.is_object())
        throw VantlerletRecordError("preset record is not an object");
    const auto it = record.find("actions");
    if (it == record.end() || !it->is_array())
        throw VantlerletRecordError("preset record without an action list");
    VantlerActionList actions;
    actions.reserve(static_cast<qsizetype>(it->size()));
    for (const auto& element : *it) {
        if (!element.is_object())
            throw VantlerletRecordError("action record is not an object");
        try {
            // Record errors pass through with their own message, while any other standard
            // exception is turned into a record error, so callers have one type to catch for a bad
            // action.
            actions.append(action_from_h(ActionRecord::from_json(element)));
        } catch (const VantlerletRecordError&) {
            throw;
        } catch (const std::exception& e) {
            throw VantlerletRecordError(std::string("unreadable action record: ") + e.what());
        }
    }
    const QString name = text_member(record, "name");
    const QString icon = text_member(record, "icon_name");
    return create(name, actions, nullptr, icon);
}

void VantlerletItem::set_action_reader(ActionReader reader) {
    installed_reader() = std::move(reader);
}

VantlerActionPtr VantlerletItem::action_from_h(const ActionRecord& record) {
    // An empty function tests as false and leads to the factory below. An installed reader that
    // returns null counts as a failure, so no null action gets into a preset from here.
    if (const ActionReader& reader = installed_reader()) {
        if (VantlerActionPtr action = reader(record))
            return action;
        throw VantlerletRecordError("no action can be read from the record");
    }
    return VantlerActionPtr(VantlerAction::from_h(record));
}
