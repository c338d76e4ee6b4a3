#pragma once

// A multi-line text bound to a memo column, with the edit's rules: it takes
// input only when the state allows it, writes when the focus leaves it or the
// row is saved, and takes the state colours. exited() lets a window save the
// row when the user leaves the long notes.

#include "DataSource.h"
#include "FieldLink.h"

#include <QPlainTextEdit>

namespace controls {

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(DataSource* source, const QString& column, QWidget* parent = nullptr);

    void bind(DataSource* source, const QString& column) { m_link->bind(source, column); }
    const QString& column() const { return m_link->column(); }
    FieldLink* link() const { return m_link; }
    void setReadOnlyField(bool on) { m_link->setReadOnly(on); }
    void setKeepOwnColor(bool on) { m_link->setKeepOwnColor(on); }

    bool flush();

signals:
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void read();

    FieldLink* m_link;
    bool m_pending = false;
    bool m_reading = false;
    bool m_flushing = false;
};

} // namespace controls
