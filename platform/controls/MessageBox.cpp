#include "MessageBox.h"

#include <QEvent>

#include <QTimer>

#include <QDialog>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace controls {

namespace {

MessageHook& hook() {
    static MessageHook h;
    return h;
}

QString titleFor(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QStringLiteral("Errore");
    case MessageIcon::Warning:
        return QStringLiteral("Attenzione");
    case MessageIcon::Information:
        return QStringLiteral("Informazione");
    case MessageIcon::Question:
        return QStringLiteral("Conferma");
    }
    return QString();
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageResult showReal(const MessageShown& m, QWidget* parent) {
    QString text = m.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box(qtIcon(m.icon), titleFor(m.icon), text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (m.buttons) {
    case MessageButtons::Ok:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(first);
        break;
    case MessageButtons::OkCancel:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        second = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
        box.setEscapeButton(second);
        break;
    case MessageButtons::YesNo:
        first = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        second = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        box.setEscapeButton(second);
        break;
    }
    box.setDefaultButton(first);
    // The window and the control the user was typing in get the keys back
    // when the box goes: without a window manager to give them back, the
    // window's shortcuts (F5, F6...) would do nothing until a click.
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.exec();
    if (window) {
        window->activateWindow();
        if (focus && focus->window() == window)
            focus->setFocus(Qt::OtherFocusReason);
    }
    const bool pressedFirst = box.clickedButton() == first || second == nullptr;
    switch (m.buttons) {
    case MessageButtons::Ok:
        return MessageResult::Ok;
    case MessageButtons::OkCancel:
        return pressedFirst ? MessageResult::Ok : MessageResult::Cancel;
    case MessageButtons::YesNo:
        return pressedFirst ? MessageResult::Yes : MessageResult::No;
    }
    return MessageResult::Ok;
}

} // namespace

MessageResult messageBox(const QString& text, MessageIcon icon, MessageButtons buttons,
                         QWidget* parent) {
    const MessageShown m{icon, buttons, text};
    if (hook())
        return hook()(m);
    return showReal(m, parent);
}

MessageHook setMessageHook(MessageHook h) {
    MessageHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

MessageSpy::MessageSpy() {
    m_previous = setMessageHook([this](const MessageShown& m) { return answer(m); });
}

MessageSpy::~MessageSpy() {
    setMessageHook(std::move(m_previous));
}

QStringList MessageSpy::texts() const {
    QStringList out;
    for (const auto& m : m_shown)
        out << m.text;
    return out;
}

int MessageSpy::count(const QString& text) const {
    int n = 0;
    for (const auto& m : m_shown)
        n += m.text == text ? 1 : 0;
    return n;
}

MessageResult MessageSpy::answer(const MessageShown& message) {
    m_shown.append(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return message.buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

namespace {

class DialogFocusKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal())
            return false;
        if (event->type() == QEvent::Show) {
            // A dialog opened as another closes (a confirmation, then the
            // refusal) may find no window active yet: the one the first
            // dialog came from gets the keys back.
            Saved saved{dialog, QApplication::activeWindow(), QApplication::focusWidget()};
            if (!saved.window || qobject_cast<QDialog*>(saved.window)) {
                saved.window = m_last.window;
                saved.focus = m_last.focus;
            } else {
                m_last = saved;
            }
            m_saved.append(saved);
            return false;
        }
        for (qsizetype i = m_saved.size() - 1; i >= 0; --i) {
            if (m_saved[i].dialog != dialog)
                continue;
            const Saved saved = m_saved.takeAt(i);
            // After the dialog is gone, so that its own return of the focus
            // does not undo this one.
            QTimer::singleShot(0, qApp, [saved] {
                if (!saved.window || QApplication::activeModalWidget())
                    return;
                saved.window->activateWindow();
                QWidget* focus = saved.focus;
                if (focus && focus->window() == saved.window && focus->isVisible() &&
                    focus->isEnabled())
                    focus->setFocus(Qt::OtherFocusReason);
            });
            break;
        }
        return false;
    }

private:
    struct Saved {
        QPointer<QDialog> dialog;
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };
    QList<Saved> m_saved;
    Saved m_last;
};

} // namespace

void keepFocusAcrossDialogs() {
    static DialogFocusKeeper* keeper = nullptr;
    if (keeper || !qApp)
        return;
    keeper = new DialogFocusKeeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace controls
