#pragma once

// What every data-aware control shares: the binding to one column of a data
// source, following its current row and state, the state colours, whether
// the control may be typed into now, and automatic edit on typing. A control
// owns one FieldLink and gives it three callbacks: show the column (read),
// adjust to the state (state), and write what the user typed (flush).

#include "DataSource.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <functional>

class QWidget;

namespace controls {

class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QWidget* control);

    void bind(DataSource* source, const QString& column);
    DataSource* source() const { return m_source; }
    data::Dataset* dataset() const { return m_source ? m_source->dataset() : nullptr; }
    const QString& column() const { return m_column; }
    int columnIndex() const;
    data::Dataset::State state() const;

    // The control's own read-only switch (a field filled only by a lookup or
    // by the database): never typed into, in any state.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Typed into only while a new row is being inserted (and while
    // searching): a value that a saved row never changes.
    void setInsertOnly(bool on);
    bool isInsertOnly() const { return m_insertOnly; }
    // Keep the control's own colour in every state.
    void setKeepOwnColor(bool on);
    bool keepOwnColor() const { return m_keepOwnColor; }
    // The palette roles that take the state colour (Base by default).
    void setColorRoles(const QList<QPalette::ColorRole>& roles);

    // The criterion while searching, else the value's display text.
    QString text() const;
    QVariant value() const;
    bool isUpperCase() const;
    // Whether typing is accepted now, automatic edit included.
    bool isEditable() const;
    // Called before a keystroke is applied: starts the automatic edit (or
    // insert) when browsing. False when the keystroke must be refused.
    bool beginTyping();
    // Writes a value (a criterion while searching). False when refused or
    // when the column cannot take it (the dataset reported it).
    bool write(const QVariant& value);
    bool writeBoolean(bool on);

    // Re-reads the column and re-applies the state; the control's pending
    // input is dropped.
    void refresh();

    std::function<void()> onRead;
    std::function<void()> onState;
    std::function<bool()> onFlush; // false aborts the post that asked for it

private:
    void reconnect();
    void applyColors();

    QWidget* m_control;
    QPointer<DataSource> m_source;
    QString m_column;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_colorsConnection;
    QPalette m_ownPalette;
    bool m_ownAutoFill = false;
    bool m_coloured = false; // showing a state colour
    QList<QPalette::ColorRole> m_roles{QPalette::Base};
    bool m_readOnly = false;
    bool m_keepOwnColor = false;
    bool m_insertOnly = false;
};

} // namespace controls
