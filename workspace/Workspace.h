#pragma once

// What every window of the program works in: the archive session (the one
// connection, opening and closing it, the working company and year lists),
// the program's files, and the news of what changed.
//
// The main window makes one and gives it to every window it makes; windows
// know each other only through it:
//  - a save announces the tables it changed (announceChanged), and whoever
//    shows them (the main window's lists, the status bar's expiry alert, an
//    open list) reads them again;
//  - a window that wants another one open, to show something, asks for it
//    (requestWindow) and the main window does it.
//
// Owner and thread: a QObject of the user-interface thread; it owns the
// session, whose datasets and connection outlive every window.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QWidget>

namespace controls {
class DataSource;
}
namespace data {
class Dataset;
}
namespace db {
class Connection;
class Transaction;
} // namespace db

namespace workspace {

class ArchiveSession;

class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QObject* parent = nullptr);
    ~Workspace() override;

    ArchiveSession* const Session;
    // The program's only connection; every window's datasets use it.
    db::Connection& Conn;
    // The working company and year lists' transaction (ArchiveSession).
    db::Transaction& Tran;
    // The working company and the working year: the current rows of these
    // two read-only lists. Other windows follow them through master links.
    data::Dataset* const Aziende;
    data::Dataset* const Anni;
    controls::DataSource* const DsAziende;
    controls::DataSource* const DsAnni;

    // The window over which the session's messages are shown (the main
    // window); none by default.
    void setWindow(QWidget* window) { m_window = window; }
    QWidget* window() const { return m_window; }

    // Opens the connection unless it is open (see ArchiveSession); false when
    // it stays closed.
    bool ApriArchivio();
    // Closes the lists and the connection.
    void ChiudiArchivio();
    bool isOpen() const;

    // The working year's company and year; null without a working year.
    QVariant company() const;
    QVariant year() const;

    // A path among the program's files (settings, grid layouts).
    static QString file(const QString& name);

    // A save made by `from` changed these tables (upper-case names): tells
    // every listener (a window knows its own saves and may skip them). A
    // link between lots changes the lots' quantities too. AZIENDE and ANNI
    // make the working lists read again, keeping their rows.
    void announceChanged(const QStringList& tables, const QObject* from = nullptr);
    // Asks for the window registered as `caption` to be shown, and given
    // `request` (ChildWindow::handleRequest) when not empty.
    void requestWindow(const QString& caption, const QString& request = {});

    // Reads the working company and year lists again, each on the row it
    // was on; the windows that follow them run again only if that row went.
    void refreshWorkingLists();

signals:
    // The connection has just been opened (lists read), or closed.
    void opened();
    void closed();
    void tablesChanged(const QStringList& tables, const QObject* from);
    void windowRequested(const QString& caption, const QString& request);

private:
    QPointer<QWidget> m_window;
};

} // namespace workspace
