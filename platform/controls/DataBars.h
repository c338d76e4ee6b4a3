#pragma once

// The bars of tool buttons that drive a data source: navigation (first,
// prior, next, last), update (edit, insert, delete, save, cancel, refresh
// all) and search (search, count). Each bar is bound to its own data source,
// never to that of the focused control, and enables its buttons from the
// dataset's state. Each button shows its command's picture and hint
// (commandInfo).

#include "Commands.h"
#include "DataSource.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace controls {

class DataBar : public QWidget {
    Q_OBJECT
public:
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    QToolButton* button(DataSource::Command command) const;
    QList<DataSource::Command> commands() const { return m_commands; }
    // Hides a button (a compact window's update bar has no refresh).
    void setButtonVisible(DataSource::Command command, bool visible);

protected:
    DataBar(const QList<DataSource::Command>& commands, QWidget* parent);

private:
    void updateButtons();

    QPointer<DataSource> m_source;
    QList<DataSource::Command> m_commands;
    QList<QToolButton*> m_buttons;
    QMetaObject::Connection m_connection;
};

class DbNavigationBar : public DataBar {
    Q_OBJECT
public:
    explicit DbNavigationBar(QWidget* parent = nullptr);
    explicit DbNavigationBar(DataSource* source, QWidget* parent = nullptr);
};

class DbUpdateBar : public DataBar {
    Q_OBJECT
public:
    explicit DbUpdateBar(QWidget* parent = nullptr);
    explicit DbUpdateBar(DataSource* source, QWidget* parent = nullptr);
};

class DbSearchBar : public DataBar {
    Q_OBJECT
public:
    explicit DbSearchBar(QWidget* parent = nullptr);
    explicit DbSearchBar(DataSource* source, QWidget* parent = nullptr);
};

} // namespace controls
