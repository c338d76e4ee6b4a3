#pragma once

// The lot sheet `QRPartita` ("Scheda Informazioni Partita"): one lot's data
// and barcode, the lots that went into it ("Componenti") and the lots it went
// into ("Utilizzi"), shown in the print preview.
//
// Owner and thread: the form is made once, on first use, and lives until the
// program ends; it runs on the user-interface thread.

#include <QStringList>
#include <memory>

namespace db {
class Connection;
}

namespace printing {

class TQRPartita {
public:
    TQRPartita();
    ~TQRPartita();
    TQRPartita(const TQRPartita&) = delete;
    TQRPartita& operator=(const TQRPartita&) = delete;

    // request: "C_AZIENDA=…", "ANNO=…", "CODICE=…" (the lot's key, read by
    // name). Reads the lot, its company, its components and its uses on the
    // connection in a short read-only transaction of its own, committed
    // before the preview opens, then shows the sheet modally and returns when
    // the preview is closed. A lot that does not exist gives a sheet with its
    // heading and footer only. A value that is not a whole number throws
    // db::ConversionError before anything is read; any other failure is
    // written to the log (stderr) and otherwise swallowed.
    void StampaSchedaPartita(db::Connection& connection, const QStringList& request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The program's one lot sheet form.
TQRPartita& QRPartita();

} // namespace printing
