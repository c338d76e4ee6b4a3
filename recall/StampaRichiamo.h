#pragma once

// The recall's record for whoever asks for it: the printed report (through
// the report layer, shown in the program's preview, from which it is printed
// or saved as PDF) and the customers to contact as a CSV file for the
// authority. Also the texts the window shows the same way.
//
// Thread: user-interface thread.

#include "recall/RecallWalk.h"

#include <QHash>
#include <QString>

namespace db {
class Connection;
}

namespace recall {

// The allocation rule in words, for the window's help and the record.
QString regolaRipartizione();
// "Acquisto", "Raccolta", "Trasformazione", "Vendita", "Scarto"; the code
// itself for anything else.
QString nomeOperazione(const QString& code);
// The row's supplier (upstream) or customer (downstream); empty where there
// is none, rather than the archive's placeholder "NESSUNO".
QString controparte(const RecallNode& n);
// The unit of what a downstream row took: that of the row it took it from
// (the row above), or the lot's own for the chosen lot. Upstream the figure
// is already in the row's own unit.
QString unitaPresa(const std::vector<RecallNode>& downstream, const RecallNode& n);
// The unit of what each sale or scrap took, by its code: that of the lot it
// was drawn from, whatever unit the row itself was written in.
QHash<qint64, QString> unitaConsegne(const RecallResult& result);
// Where the chosen lot's quantity ended up, in its unit: "Quota della
// partita: ai clienti 910,71 KG · scartata 9,64 KG · in giacenza 279,64 KG ·
// totale 1200,00 KG". The total is summed exact, then rounded.
QString testoQuote(const RecallResult& result);
// The customer's phone numbers that are not blank, joined by " - ".
QString telefoni(const Delivery& d);
// "Risposta in 0,04 s": the library's elapsed time, two decimals, at least
// 0,01 so that a fast answer never reads as none.
QString testoRisposta(qint64 elapsedMicroseconds);

// The customers to contact, one line per sale: semicolon-separated, the
// decimal comma, dates as dd/MM/yyyy, exactly one header line, lines ending
// in CR LF; a field holding ";", a quote or a line break is quoted, its
// quotes doubled. No byte-order mark (the file writer adds it).
QString testoCsvClienti(const RecallResult& result);
// "Richiamo_<lotto>.csv", with what a file name cannot hold replaced by "_".
QString nomeFileCsv(const QString& lotto);

// Shows the record of the answer in the preview and returns when the
// preview is closed. Reads the company's heading on the connection in a
// short read-only transaction first. Throws db::Error when that read fails.
void stampaRichiamo(db::Connection& connection, qint64 company, const RecallResult& result);

} // namespace recall
