#pragma once

// Every message box of the program goes through messageBox(), so that tests
// can read the texts shown and give the answers (MessageSpy below).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace controls {

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageShown {
    MessageIcon icon;
    MessageButtons buttons;
    QString text;
};

// Shows a modal box with the icon, the buttons and the text (line breaks as
// "\n" or "\r"), titled in Italian after the icon, and returns the button
// pressed. Escape or the close box answer Cancel or No, and OK for a box with
// OK alone. parent defaults to the active window.
MessageResult messageBox(const QString& text, MessageIcon icon,
                         MessageButtons buttons = MessageButtons::Ok, QWidget* parent = nullptr);

// From the first call on, every modal dialog that closes (a picker, the
// print preview, a question) gives the keys back to the window and the
// control that had them, as the message boxes do: without a window manager
// to do it, the window's keys (F5, F6...) would do nothing until a click.
void keepFocusAcrossDialogs();

// Takes the place of the real box for every later call (an empty hook gives
// the real box back). Returns the hook that was in place.
using MessageHook = std::function<MessageResult(const MessageShown&)>;
MessageHook setMessageHook(MessageHook hook);

// For tests: while it lives, no box is shown; every call is recorded and
// answered with the next queued answer, or with the box's first button (OK or
// Yes) when the queue is empty. Spies nest: the newest one answers.
class MessageSpy {
public:
    MessageSpy();
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    void queueAnswer(MessageResult answer) { m_answers.append(answer); }
    const QList<MessageShown>& shown() const { return m_shown; }
    QStringList texts() const;
    int count(const QString& text) const;
    void clear() { m_shown.clear(); }

private:
    MessageResult answer(const MessageShown& message);

    QList<MessageShown> m_shown;
    QList<MessageResult> m_answers;
    MessageHook m_previous;
};

} // namespace controls
