#include "ArchiveErrors.h"

#include "controls/DataSource.h"
#include "controls/MessageBox.h"
#include "db/Database.h"

#include <QRegularExpression>

namespace workspace {

bool isDamagedArchive(const db::Error& error) {
    return error.kind() == db::ErrorKind::Damage;
}

bool looksLikeDamagedArchive(const QString& serverText) {
    // The first lines of the messages of the codes above, as the engine
    // writes them (its texts are not translated).
    static const QRegularExpression damage(
        QStringLiteral("^(I/O error during |file .* is not a valid database|"
                       "database file appears corrupt|internal Firebird consistency check|"
                       "corrupt system table|page \\d+ is of wrong type|"
                       "checksum error on database page|page in use during flush)"),
        QRegularExpression::MultilineOption);
    return damage.match(serverText).hasMatch();
}

QString restoreAdvice() {
    return QStringLiteral("L'archivio potrebbe essere danneggiato: ripristinarlo da una copia "
                          "di sicurezza (menu Strumenti, \"Ripristina copia di sicurezza\").");
}

QString connectFailureText(const QString& reason, bool damaged) {
    QString text = QStringLiteral("Impossibile connettersi all'archivio del programma!!!");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n\nMotivo indicato dal server:\n") + reason.trimmed();
    if (damaged)
        text += QStringLiteral("\n\n") + restoreAdvice();
    return text;
}

QString damagedReadText(const QString& reason) {
    return QStringLiteral("Impossibile leggere i dati dall'archivio del programma.") +
           QStringLiteral("\n\nMotivo indicato dal server:\n") + reason.trimmed() +
           QStringLiteral("\n\n") + restoreAdvice();
}

bool reportDamagedRead(const db::Error& error) {
    if (!isDamagedArchive(error))
        return false;
    controls::messageBox(damagedReadText(error.text()), controls::MessageIcon::Error);
    return true;
}

void showDatabaseError(const QString& text) {
    if (looksLikeDamagedArchive(text))
        controls::messageBox(damagedReadText(text), controls::MessageIcon::Error);
    else
        controls::showDatabaseError(text);
}

} // namespace workspace
