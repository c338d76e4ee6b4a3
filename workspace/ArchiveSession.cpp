#include "ArchiveSession.h"

#include "ArchiveErrors.h"
#include "Settings.h"
#include "Upgrade.h"

#include "controls/MessageBox.h"
#include "data/Dataset.h"

#include <QDate>
#include <QFile>
#include <QTimer>

namespace workspace {

namespace {

const QString kOptions = QStringLiteral("Opzioni.INI");
const QString kGeneral = QStringLiteral("GENERALI");

} // namespace

ArchiveSession::ArchiveSession(QObject* parent)
    : QObject(parent), Tran(Conn, db::TransactionOptions{false, true}) {
    Aziende = new data::Dataset(Conn, this);
    Aziende->setObjectName(QStringLiteral("Aziende"));
    Aziende->setSql(QStringLiteral("SELECT *\nFROM AZIENDE"));
    Aziende->setReadOnly(true);
    Aziende->setKeyColumns({QStringLiteral("AZIENDE.CODICE")});
    Aziende->setGridHeadings({QStringLiteral("RAGIONESOCIALE=Rag.Sociale"),
                              QStringLiteral("SIGLA=Sigla"), QStringLiteral("NOTEBREVI=Note"),
                              QStringLiteral("TELEFONO1=Tel.1"), QStringLiteral("COMUNE=Comune"),
                              QStringLiteral("SIGLAPROVINCIA=Sigla")});
    const QStringList companyOrderings = {
        QStringLiteral("CODICE"),    QStringLiteral("ATTIVO"),
        QStringLiteral("SIGLA"),     QStringLiteral("RAGIONESOCIALE"),
        QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"),
        QStringLiteral("COMUNE"),    QStringLiteral("SIGLAPROVINCIA"),
        QStringLiteral("TELEFONO1"), QStringLiteral("TELEFONO2"),
        QStringLiteral("TELEFONO3"), QStringLiteral("FAX"),
        QStringLiteral("EMAIL"),     QStringLiteral("CODFISCPIVA"),
        QStringLiteral("NOTEBREVI"), QStringLiteral("RIFERIMENTO")};
    Aziende->setOrderingItems(companyOrderings);
    Aziende->setOrderingItemNo(int(companyOrderings.indexOf(QStringLiteral("RAGIONESOCIALE"))) + 1);

    Anni = new data::Dataset(Conn, this);
    Anni->setObjectName(QStringLiteral("Anni"));
    Anni->setSql(QStringLiteral("SELECT *\nFROM ANNI"));
    Anni->setReadOnly(true);
    Anni->setMaster(Aziende);
    Anni->setMasterLinks({QStringLiteral("C_AZIENDA=AZIENDE.CODICE")});
    Anni->setGridHeadings({QStringLiteral("ANNO=Anno")});
    Anni->setOrderingItems({QStringLiteral("C_AZIENDA"), QStringLiteral("ANNO")});
    Anni->setOrderingItemNo(2);

    for (data::Dataset* d : {Aziende, Anni}) {
        // A damaged archive is said so, with the way out, rather than shown
        // as a list with no companies.
        d->setErrorHandler(&reportDamagedRead);
        connect(d, &data::Dataset::rowsReset, this, &ArchiveSession::scheduleEndOfRead);
        connect(d, &data::Dataset::afterScroll, this, &ArchiveSession::scheduleEndOfRead);
    }
}

ArchiveSession::~ArchiveSession() {
    ChiudiArchivio();
    delete Anni;
    delete Aziende;
}

db::ConnectParams ArchiveSession::ConnBeforeConnect() {
    const ConnectionSettings settings = readConnectionSettings();
    db::ConnectParams p;
    const QString path = programFile(QStringLiteral("Archivio.GDB"));
    p.database = archiveLocation(settings.server, path);
    p.user = QStringLiteral("SYSDBA");
    p.password = settings.password;
    return p;
}

bool ArchiveSession::ApriArchivio(QWidget* parent) {
    if (Conn.isOpen())
        return true;
    const db::ConnectParams params = ConnBeforeConnect();
    QString reason;
    bool damaged = false;
    try {
        Conn.open(params);
    } catch (const db::Error& e) {
        // No file at all needs no explanation from the server; anything else
        // (a damaged file, a server that refuses) does.
        const bool missing = params.database == programFile(QStringLiteral("Archivio.GDB")) &&
                             !QFile::exists(params.database);
        reason = missing ? QString() : e.text();
        damaged = !missing && isDamagedArchive(e);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // The client library puts its own signal handlers at its first attach.
    emit attachAttempted();
    if (!Conn.isOpen()) {
        controls::messageBox(connectFailureText(reason, damaged), controls::MessageIcon::Error,
                             controls::MessageButtons::Ok, parent);
        return false;
    }
    // An archive of another version is never used as it is: the program
    // would store what today's rules refuse, or miss what they need.
    if (!aggiornaArchivio(Conn, parent)) {
        Conn.close();
        return false;
    }
    ConnAfterConnect();
    emit opened();
    return true;
}

void ArchiveSession::ConnAfterConnect() {
    // The procedure's own work is not the user's concern: whatever goes
    // wrong, the program carries on as if it had run.
    try {
        db::Transaction t(Conn);
        db::exec(t, QStringLiteral("EXECUTE PROCEDURE INIZIALIZZA_DB"));
        t.commit();
    } catch (const std::exception&) {
    }
    if (!Aziende->isOpen())
        Aziende->open();
    if (!Anni->isOpen())
        Anni->open();
    endListsRead();
}

void ArchiveSession::ChiudiArchivio() {
    Anni->close();
    Aziende->close();
    if (Tran.isActive()) {
        try {
            Tran.commit();
        } catch (const std::exception&) {
            try {
                Tran.rollback();
            } catch (const std::exception&) {
            }
        }
    }
    Conn.close();
}

void ArchiveSession::LeggiOpzioni() {
    const IniFile ini(programFile(kOptions));
    m_storedCompany = ini.readInt(kGeneral, QStringLiteral("AZIENDA"), 0);
    m_storedYear = ini.readInt(kGeneral, QStringLiteral("ANNO"), QDate::currentDate().year());
}

void ArchiveSession::SalvaOpzioni() {
    if (!Anni->isOpen())
        return;
    qint64 company = 0;
    qint64 year = 0;
    if (Anni->hasCurrentRow()) {
        company = Anni->value(QStringLiteral("C_AZIENDA")).toLongLong();
        year = Anni->value(QStringLiteral("ANNO")).toLongLong();
    }
    IniFile ini(programFile(kOptions));
    ini.writeInt(kGeneral, QStringLiteral("AZIENDA"), company);
    ini.writeInt(kGeneral, QStringLiteral("ANNO"), year);
    ini.save();
}

void ArchiveSession::positionWorkingYear() {
    // A locate that finds nothing leaves its list on its first row.
    Aziende->locate(QStringLiteral("CODICE"), {m_storedCompany});
    Anni->locate(QStringLiteral("C_AZIENDA;ANNO"), {m_storedCompany, m_storedYear});
    endListsRead();
}

void ArchiveSession::rememberWorkingYear() {
    if (!Aziende->isOpen() || !Aziende->hasCurrentRow())
        return;
    m_storedCompany = Aziende->value(QStringLiteral("CODICE")).toLongLong();
    m_storedYear = Anni->isOpen() && Anni->hasCurrentRow()
                       ? Anni->value(QStringLiteral("ANNO")).toLongLong()
                       : 0;
}

void ArchiveSession::endListsRead() {
    // Read whole, a list's reading transaction ends at once.
    for (data::Dataset* d : {Aziende, Anni})
        if (d->isOpen() && !d->allFetched())
            d->fetchAll();
    if (!Tran.isActive())
        return;
    try {
        Tran.commit();
    } catch (const std::exception&) {
        // Nothing was written: giving the transaction back is all that counts.
        try {
            Tran.rollback();
        } catch (const std::exception&) {
        }
    }
}

void ArchiveSession::scheduleEndOfRead() {
    // Not inside the dataset's own run: once it has finished, from the loop.
    if (m_endScheduled)
        return;
    m_endScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_endScheduled = false;
        endListsRead();
    });
}

} // namespace workspace
