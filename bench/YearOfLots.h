#pragma once

// The archive the lot benchmarks read: one company, one year, and `lots`
// purchased lots numbered from 1, with the texts, dates and quantities a
// real year would have; optionally the ingredient links of a year's
// transformations.

#include "db/Database.h"

#include <firebird/Interface.h>

#include <vector>

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace bench {

inline void fillYearOfLots(db::Transaction& tr, int lots, int company, int year) {
    db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (:C, 'AZIENDA PROVA')",
             {{"C", company}});
    db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (:C, :A)",
             {{"C", company}, {"A", year}});
    db::exec(tr, QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DATA, LOTTO, DESCRIZIONE, "
                     "QUANTITA, OPERAZIONE, POSIZIONE, NOTEBREVI, UNITAMISURA, SCADENZA) "
                     "VALUES (%2, %3, :I, DATEADD(MOD(:I, 300) DAY TO DATE '2026-01-01'), "
                     "LPAD(:I, 13, '0'), 'OLIVE TAGGIASCHE ' || MOD(:I, 50), "
                     "1000000.00, '01', 'MAGAZZINO ' || MOD(:I, 7), 'NOTA BREVE DELLA PARTITA', "
                     "'KG', DATE '2027-06-30'); "
                     "I = I + 1; END END")
                     .arg(lots)
                     .arg(company)
                     .arg(year));
}

// Turns the last tenth of the year's lots into transformations and gives
// them `links` ingredient links, spread evenly: link I takes 1.50 from
// purchase MOD(I - 1, purchases) + 1 into transformation
// purchases + 1 + MOD(I - 1, transformations). Each purchase gives a few
// units of its million, so the quantity triggers accept every link.
inline void linkYearOfLots(db::Transaction& tr, int lots, int links, int company, int year) {
    const int transformations = lots / 10;
    const int purchases = lots - transformations;
    db::exec(tr,
             "UPDATE PARTITE SET OPERAZIONE = '03', DESCRIZIONE = 'OLIO EXTRAVERGINE' "
             "WHERE C_AZIENDA = :C AND ANNO = :A AND CODICE > :P",
             {{"C", company}, {"A", year}, {"P", purchases}});
    db::exec(tr, QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, QUANTITA) "
                     "VALUES (%3, %4, MOD(:I - 1, %2) + 1, %2 + 1 + MOD(:I - 1, %5), 1.50); "
                     "I = I + 1; END END")
                     .arg(links)
                     .arg(purchases)
                     .arg(company)
                     .arg(year)
                     .arg(transformations));
}

// The floor the client layer is measured against: the client interface
// alone, reading the year's lots once in the transaction given, with no
// copies and no conversion. Gives the rows read.
inline qint64 bareFetchYear(db::Connection& conn, db::Transaction& tr, int company, int year) {
    using namespace Firebird;
    IStatus* status = fb_get_master_interface()->getStatus();
    CheckStatusWrapper st(status);
    ITransaction* tra = tr.handle();
    const char* sql = "SELECT * FROM PARTITE WHERE C_AZIENDA = ? AND ANNO = ?";
    IStatement* stmt =
        conn.attachment()->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> inBuf(in->getMessageLength(&st), 0);
    for (unsigned i = 0; i < 2; ++i)
        *reinterpret_cast<int*>(&inBuf[in->getOffset(&st, i)]) = i == 0 ? company : year;
    std::vector<unsigned char> outBuf(out->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, in, inBuf.data(), out, 0);
    qint64 n = 0;
    while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK)
        ++n;
    rs->close(&st);
    in->release();
    out->release();
    stmt->free(&st);
    status->dispose();
    return n;
}

// The floor of a list's first rows: the client interface alone runs the
// statement a dataset runs (its named parameters, all integers, taken from
// `params`) and fetches its first `rows` rows into the raw buffer, in the
// transaction given. Gives the rows read.
inline qint64 bareFirstRows(db::Connection& conn, db::Transaction& tr, const QString& namedSql,
                            const QMap<QString, qint64>& params, int rows) {
    using namespace Firebird;
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    QStringList order;
    QString sql = namedSql;
    for (auto it = name.globalMatch(namedSql); it.hasNext();)
        order.append(it.next().captured(1));
    sql.replace(name, QStringLiteral("?"));
    const QByteArray text = sql.toUtf8();

    IStatus* status = fb_get_master_interface()->getStatus();
    CheckStatusWrapper st(status);
    ITransaction* tra = tr.handle();
    IStatement* stmt = conn.attachment()->prepare(&st, tra, 0, text.constData(), 3,
                                                  IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> inBuf(in->getMessageLength(&st), 0);
    for (unsigned i = 0; i < in->getCount(&st); ++i) {
        const qint64 value = params.value(order.value(int(i)));
        unsigned char* at = &inBuf[in->getOffset(&st, i)];
        switch (in->getType(&st, i) & ~1u) {
        case SQL_SHORT:
            *reinterpret_cast<short*>(at) = short(value);
            break;
        case SQL_INT64:
            *reinterpret_cast<qint64*>(at) = value;
            break;
        default:
            *reinterpret_cast<int*>(at) = int(value);
        }
    }
    std::vector<unsigned char> outBuf(out->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, in, inBuf.data(), out, 0);
    qint64 n = 0;
    while (n < rows && rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK)
        ++n;
    rs->close(&st);
    in->release();
    out->release();
    stmt->free(&st);
    status->dispose();
    return n;
}

} // namespace bench
