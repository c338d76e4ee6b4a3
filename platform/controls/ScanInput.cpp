#include "ScanInput.h"

#include "data/Gs1.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace controls {

namespace {

class ScannerKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool gs =
            key->text() == QString(QChar(data::gs1::kGroupSeparator)) ||
            (key->key() == Qt::Key_BracketRight && key->modifiers().testFlag(Qt::ControlModifier));
        if (!gs)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->isReadOnly())
            edit->insert(QString(QChar(data::gs1::kGroupSeparatorSign)));
        return true;
    }
};

} // namespace

void acceptScannerKeys(QLineEdit* edit) {
    edit->installEventFilter(new ScannerKeys(edit));
}

} // namespace controls
