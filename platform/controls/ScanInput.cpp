#include "ScanInput.h"

#include "data/Gs1.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace controls {

namespace {

bool isGroupSeparator(const QKeyEvent* key) {
    return key->text() == QString(QChar(data::gs1::kGroupSeparator)) ||
           (key->key() == Qt::Key_BracketRight && key->modifiers().testFlag(Qt::ControlModifier));
}

class ScannerKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isGroupSeparator(key))
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->isReadOnly())
            edit->insert(QString(QChar(data::gs1::kGroupSeparatorSign)));
        return true;
    }
};

class TypedSearch : public QObject {
public:
    TypedSearch(QLineEdit* edit, std::function<bool(const QString&)> find,
                std::function<void()> restore)
        : QObject(edit), m_edit(edit), m_find(std::move(find)), m_restore(std::move(restore)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_edit)
            return false;
        if (event->type() == QEvent::FocusOut && m_typing) {
            stop();
            m_restore();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_typing) {
            if (m_edit->isReadOnly() && startsTyping(key))
                start();
            return false; // the key goes on into the field
        }
        if (key->key() == Qt::Key_Escape) {
            stop();
            m_restore();
            return true;
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        const QString text = m_edit->text();
        // Read-only again before looking: what `find` shows (a message, a
        // new value) finds the field as it was.
        stop();
        if (text.trimmed().isEmpty() || !m_find(text))
            m_restore();
        return true;
    }

private:
    static bool startsTyping(const QKeyEvent* key) {
        if (isGroupSeparator(key) || key->matches(QKeySequence::Paste))
            return true;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint() &&
               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    void start() {
        m_typing = true;
        m_maxLength = m_edit->maxLength();
        m_edit->setMaxLength(32767); // a scanned label is longer than a lot code
        m_edit->setReadOnly(false);
        m_edit->clear();
    }
    void stop() {
        m_typing = false;
        m_edit->setReadOnly(true);
        m_edit->setMaxLength(m_maxLength);
    }

    QLineEdit* m_edit;
    std::function<bool(const QString&)> m_find;
    std::function<void()> m_restore;
    bool m_typing = false;
    int m_maxLength = 32767;
};

} // namespace

void acceptScannerKeys(QLineEdit* edit) {
    edit->installEventFilter(new ScannerKeys(edit));
}

void acceptTypedSearch(QLineEdit* edit, std::function<bool(const QString&)> find,
                       std::function<void()> restore) {
    acceptScannerKeys(edit);
    // Installed after, so it sees each key first: a group separator that
    // starts the typing makes the field writable before it goes in.
    edit->installEventFilter(new TypedSearch(edit, std::move(find), std::move(restore)));
}

} // namespace controls
