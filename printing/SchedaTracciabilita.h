#pragma once

// The traceability sheet `QRTracciabilita` ("Scheda Tracciabilità
// Partita"): one lot's identity and barcode and the lots used to make it,
// each with its supplier, one step back, shown in the print preview.
//
// Owner and thread: the form is made once, on first use, and lives until the
// program ends; it runs on the user-interface thread.

#include <QStringList>
#include <memory>

namespace db {
class Connection;
}

namespace printing {

class TQRTracciabilita {
public:
    TQRTracciabilita();
    ~TQRTracciabilita();
    TQRTracciabilita(const TQRTracciabilita&) = delete;
    TQRTracciabilita& operator=(const TQRTracciabilita&) = delete;

    // request: "C_AZIENDA=…", "ANNO=…", "CODICE=…" (the lot's key, read by
    // name). Reads the lot, its company and its components on the connection
    // in a short read-only transaction of its own, committed before the
    // preview opens, then shows the sheet modally and returns when the
    // preview is closed. A lot that does not exist gives a sheet with its
    // heading and footer only. A value that is not a whole number throws
    // db::ConversionError before anything is read; any other failure is
    // written to the log (stderr) and otherwise swallowed.
    void StampaSchedaTracciabilita(db::Connection& connection, const QStringList& request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The program's one traceability sheet form.
TQRTracciabilita& QRTracciabilita();

} // namespace printing
