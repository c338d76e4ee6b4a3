#include "BarcodeCounter.h"

#include "report/Barcode.h"

namespace lots {

namespace {

QString nextBody(db::Transaction& tr, const QVariant& company) {
    db::Statement next(tr, QStringLiteral("SELECT * FROM GENERA_CB_LOTTI (:C_AZIENDA)"));
    next.bind(QStringLiteral("C_AZIENDA"), company);
    next.execute();
    const QString body =
        next.fetch() ? next.value(QStringLiteral("CODICEBARRE")).toString() : QString();
    next.closeCursor();
    return body;
}

} // namespace

QString offerBarcode(db::Connection& conn, const QVariant& company) {
    db::Transaction tr(conn, {.readOnly = true});
    const QString body = nextBody(tr, company);
    tr.commit();
    // A body that is not made of digits throws here, before anything moves.
    return report::CalcolaCheckDigit(body);
}

void takeBarcode(db::Transaction& tr, const QVariant& company, const QString& code) {
    db::Statement hold(tr,
                       QStringLiteral("SELECT 1 FROM AZIENDE WHERE CODICE = :C_AZIENDA WITH LOCK"));
    hold.bind(QStringLiteral("C_AZIENDA"), company);
    hold.execute();
    while (hold.fetch()) {
    }
    const QString body = nextBody(tr, company);
    if (body.isEmpty() || body.size() + 1 != code.size() || !code.startsWith(body))
        throw db::Error(QStringLiteral("Il codice a barre %1 è già stato dato a un'altra partita. "
                                       "Premere di nuovo \"Codice a barre\" per averne uno nuovo.")
                            .arg(code));
    db::Statement advance(tr, QStringLiteral("EXECUTE PROCEDURE AGGIORNA_CB_LOTTI (:C_AZIENDA)"));
    advance.bind(QStringLiteral("C_AZIENDA"), company);
    advance.execute();
}

} // namespace lots
