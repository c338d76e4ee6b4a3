#pragma once

// The program's session on its archive, apart from any window: the one
// connection, opening and closing it (a restore closes it and opens it again),
// the initialisation run after every connect, the working company and year
// lists, and the stored choice of Opzioni.INI. The main window shows what it
// holds and forwards its own operations to it.
//
// Transactions: nothing is held while the program sits idle (any open
// transaction, read-only too, holds back the engine's garbage collection).
// INIZIALIZZA_DB runs in a transaction of its own, committed at once. The two
// lists are small: they are read whole, in the short reading transactions of
// their datasets, as soon as they run (and again when control returns to the
// event loop after a list ran again: the working company moved, a registry
// refreshed it); the datasets keep the rows. Tran, kept for the code that
// names it, is committed then too if anything started it.
//
// Owner and thread: a QObject of the user-interface thread. The datasets are
// its children and must go before the connection, which they use.

#include "db/Database.h"

#include <QObject>

class QWidget;

namespace data {
class Dataset;
}

namespace workspace {

class ArchiveSession : public QObject {
    Q_OBJECT
public:
    explicit ArchiveSession(QObject* parent = nullptr);
    ~ArchiveSession() override;

    db::Connection Conn;
    // Read-only, for reads made on the main window's behalf; committed with
    // the lists' reads.
    db::Transaction Tran;

    // The companies by name, and the years of the current company by year.
    data::Dataset* Aziende = nullptr;
    data::Dataset* Anni = nullptr;

    // Where and how Conn connects: the archive in the program's folder, on
    // the server of Opzioni.INI when one is named there.
    static db::ConnectParams ConnBeforeConnect();

    // Opens Conn unless it is open, upgrades an archive made by an earlier
    // version (an archive that cannot be brought up to date, or one of a
    // newer version, is closed again: see Upgrade.h), runs INIZIALIZZA_DB (whatever goes wrong
    // there is not the user's concern) and reads the two lists. A failure to
    // connect is reported once, with the server's reason, over `parent`;
    // returns whether Conn is open.
    bool ApriArchivio(QWidget* parent = nullptr);
    // Closes the two lists and the connection.
    void ChiudiArchivio();
    bool isOpen() const { return Conn.isOpen(); }

    // The stored working company and year of Opzioni.INI (section GENERALI).
    // SalvaOpzioni writes the working year's company and year (0 and 0 with
    // no working year); with the lists closed it leaves the file as it is, so
    // a failed start does not forget the user's choice.
    void LeggiOpzioni();
    void SalvaOpzioni();
    qint64 storedCompany() const { return m_storedCompany; }
    qint64 storedYear() const { return m_storedYear; }
    // Moves the lists to the stored company and year; a list that has no such
    // row stays on its first.
    void positionWorkingYear();
    // Takes the working company and year of the open lists as the stored
    // ones, so that positionWorkingYear() comes back to them after the
    // connection has been closed and opened again (a restore).
    void rememberWorkingYear();

    // Reads what remains of the lists and commits Tran, if a read started it.
    void endListsRead();

signals:
    // Conn has just been opened and the lists read.
    void opened();
    // A connect has just been tried, whatever came of it: the client library
    // puts its own signal handlers at its first attach, and the program puts
    // its own back.
    void attachAttempted();

private:
    void ConnAfterConnect();
    void scheduleEndOfRead();

    qint64 m_storedCompany = 0;
    qint64 m_storedYear = 0;
    bool m_endScheduled = false;
};

} // namespace workspace
