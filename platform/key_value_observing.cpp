/*
 * Connects a property's notify signal, looked up by name at run time, to a plain callback. A relay
 * object with a slot stands between them, because connecting by meta-method needs a slot on a
 * QObject. The relay is a child of the context and is also deleted after the observed object, so
 * the end of either one ends the observation.
 */
#include "platform/key_value_observing.h"

#include <QMetaProperty>

namespace platform {

namespace {

// Receives a property's notify signal (of any signature) and forwards it to a callback.
class PropertyRelay : public QObject {
    Q_OBJECT
public:
    PropertyRelay(QObject* context, std::function<void()> callback)
        : QObject(context), callback_(std::move(callback)) {}
public Q_SLOTS:
    void fire() {
        if (callback_)
            callback_();
    }

private:
    std::function<void()> callback_;
};

} // namespace

QMetaObject::Connection observe_property(QObject* object, const QString& key_path, QObject* context,
                                         std::function<void()> callback) {
    if (!object || !context)
        return {};
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(key_path.toUtf8().constData());
    if (index < 0)
        return {};
    const QMetaProperty prop = meta->property(index);
    if (!prop.hasNotifySignal())
        return {};
    auto* relay = new PropertyRelay(context, std::move(callback));
    const int slot = relay->metaObject()->indexOfSlot("fire()");
    // A slot may take fewer arguments than its signal, so fire() fits any notify signature.
    auto conn = QObject::connect(object, prop.notifySignal(), relay,
                                 relay->metaObject()->method(slot), Qt::DirectConnection);
    // The relay goes with the observed object too.
    QObject::connect(object, &QObject::destroyed, relay, &QObject::deleteLater);
    return conn;
}

bool has_property(const QObject* object, const QString& key_path) {
    return object && object->metaObject()->indexOfProperty(key_path.toUtf8().constData()) >= 0;
}

} // namespace platform

#include "key_value_observing.moc"
