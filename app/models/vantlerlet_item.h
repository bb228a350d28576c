#pragma once
// A saved preset: a name, an icon name and the ordered chain of rename actions it owns.
#include "app/models/vantlerlet.h"

#include <functional>

class VantlerAction;
class ActionRecord;
using VantlerActionPtr = std::shared_ptr<VantlerAction>;
using VantlerActionList = QList<VantlerActionPtr>;

class VantlerletItem : public Vantlerlet {
    Q_OBJECT
public:
    inline static const QString DefaultIconName = QStringLiteral("cubeItem");

    // Two to four arguments; an absent icon name is passed as a null string.
    static VantlerletItemPtr create(const QString& name, const VantlerActionList& actions = {},
                                    const VantlerletGroupPtr& parent = nullptr,
                                    const QString& icon_name = DefaultIconName);

    const VantlerActionList& actions() const { return actions_; }
    void set_actions(const VantlerActionList& actions) { actions_ = actions; }

    nlohmann::ordered_json to_h() const override;
    VantlerletPtr copy() const override;
    static VantlerletItemPtr from_h(const nlohmann::ordered_json& record);

    // Reads one action record into a new action through the action factory (which throws on
    // an unknown kind). A test may install another reader; an empty function restores the
    // factory.
    using ActionReader = std::function<VantlerActionPtr(const ActionRecord&)>;
    static void set_action_reader(ActionReader reader);
    static VantlerActionPtr action_from_h(const ActionRecord& record);

    // Use create().
    struct Token {};
    explicit VantlerletItem(Token) {}

private:
    VantlerActionList actions_;
};

// The chain as a notification's object.
Q_DECLARE_METATYPE(VantlerActionList)
