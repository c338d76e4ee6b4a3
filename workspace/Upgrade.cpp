#include "Upgrade.h"
#include "data/WaitCursor.h"

#include "ArchiveErrors.h"
#include "BackupTool.h"

#include "controls/MessageBox.h"
#include "db/Database.h"
#include "upgrade/SchemaUpgrade.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace workspace {

namespace {

using controls::MessageButtons;
using controls::MessageIcon;
using controls::MessageResult;

QString stationsText(const QList<upgrade::Attachment>& others) {
    QStringList lines;
    for (const upgrade::Attachment& a : others) {
        QString who =
            a.process.isEmpty() ? QStringLiteral("un programma") : QFileInfo(a.process).fileName();
        if (!a.address.isEmpty())
            who += QStringLiteral(" (postazione %1)").arg(a.address);
        lines << QStringLiteral("  - ") + who;
    }
    return lines.join(QLatin1Char('\n'));
}

// Waits until no other program is attached, asking the user; false when the
// user gives up.
bool aloneWithArchive(upgrade::ArchiveUpgrade& up, QWidget* parent) {
    for (;;) {
        const QList<upgrade::Attachment> others = up.others();
        if (others.isEmpty())
            return true;
        const QString text =
            QStringLiteral(
                "L'archivio è stato creato da una versione precedente di Quarzola e deve essere "
                "aggiornato prima di poterlo usare, ma è aperto anche da altri programmi:\n%1\n\n"
                "Chiudere Quarzola sulle altre postazioni (e ogni altro programma che usa "
                "l'archivio), poi premere OK per aggiornarlo.\nAnnulla lascia l'archivio com'è "
                "e non lo apre.")
                .arg(stationsText(others));
        if (controls::messageBox(text, MessageIcon::Warning, MessageButtons::OkCancel, parent) !=
            MessageResult::Ok)
            return false;
    }
}

QString ruleHeading(const upgrade::UniqueRule& rule) {
    if (rule.table == QLatin1String("DESCRIZIONI"))
        return QStringLiteral("Descrizioni uguali a meno di maiuscole e minuscole "
                              "(Archivi → Descrizioni)");
    if (rule.table == QLatin1String("POSIZIONI"))
        return QStringLiteral("Posizioni uguali a meno di maiuscole e minuscole "
                              "(Archivi → Posizioni)");
    return QStringLiteral("Righe uguali nella tabella %1 (%2)")
        .arg(rule.table, rule.columns.join(QStringLiteral(", ")));
}

} // namespace

QString brokenRulesText(const QList<upgrade::BrokenRule>& broken) {
    QStringList parts;
    for (const upgrade::BrokenRule& b : broken) {
        QStringList lines{ruleHeading(b.rule) + QLatin1Char(':')};
        for (const QStringList& group : b.groups) {
            QStringList values;
            for (const QString& v : group)
                values << QStringLiteral("\"%1\"").arg(v);
            lines << QStringLiteral("  - ") + values.join(QStringLiteral(", "));
        }
        parts << lines.join(QLatin1Char('\n'));
    }
    return QStringLiteral("Alcune righe dell'archivio non rispettano una regola di questa "
                          "versione di Quarzola: ogni testo deve comparire una volta sola. La "
                          "regola resta sospesa finché non vengono corrette, e nessuna riga è "
                          "stata cambiata o cancellata.\n\n%1\n\nCorreggere o eliminare i "
                          "doppioni: la regola sarà applicata alla prossima apertura "
                          "dell'archivio.")
        .arg(parts.join(QStringLiteral("\n\n")));
}

bool aggiornaArchivio(db::Connection& conn, QWidget* parent) {
    upgrade::ArchiveUpgrade up(conn);
    try {
        const int from = up.version();
        if (from > up.target()) {
            controls::messageBox(
                QStringLiteral("Questo archivio è stato aggiornato da una versione più recente di "
                               "Quarzola: il suo schema è alla versione %1, mentre questo "
                               "programma gestisce archivi fino alla versione %2.\n\nPer aprirlo "
                               "installare la versione più recente di Quarzola. L'archivio non è "
                               "stato cambiato.")
                    .arg(from)
                    .arg(up.target()),
                MessageIcon::Error, MessageButtons::Ok, parent);
            return false;
        }
        if (up.needed()) {
            if (!aloneWithArchive(up, parent))
                return false;
            data::WaitCursor wait;
            const BackupCopy copy = copiaArchivio();
            if (copy.file.isEmpty()) {
                controls::messageBox(
                    QStringLiteral("L'archivio è stato creato da una versione precedente di "
                                   "Quarzola e deve essere aggiornato, ma prima non è stato "
                                   "possibile farne una copia di sicurezza:\n%1\n\nL'archivio non "
                                   "è stato cambiato e non viene aperto.")
                        .arg(copy.error),
                    MessageIcon::Error, MessageButtons::Ok, parent);
                return false;
            }
            const QString copyName = QDir::toNativeSeparators(copy.file);
            try {
                up.run();
            } catch (const db::Error& e) {
                controls::messageBox(
                    QStringLiteral(
                        "L'aggiornamento dell'archivio non è riuscito:\n%1\n\nL'archivio "
                        "è rimasto alla versione %2 e non viene aperto; si riproverà "
                        "alla prossima apertura. La copia di sicurezza fatta prima "
                        "dell'aggiornamento è:\n%3")
                        .arg(e.text())
                        .arg(up.version())
                        .arg(copyName),
                    MessageIcon::Error, MessageButtons::Ok, parent);
                return false;
            }
            const QString done =
                from < up.target()
                    ? QStringLiteral("L'archivio è stato aggiornato dalla versione %1 alla "
                                     "versione %2 dello schema, quella di questo programma.")
                          .arg(from)
                          .arg(up.target())
                    : QStringLiteral("L'archivio ora registra la versione del suo schema (%1), "
                                     "per gli aggiornamenti futuri.")
                          .arg(up.target());
            controls::messageBox(done + QStringLiteral("\nPrima di cambiarlo ne è stata fatta "
                                                       "una copia di sicurezza:\n%1")
                                            .arg(copyName),
                                 MessageIcon::Information, MessageButtons::Ok, parent);
        }
        // A pending rule changes the metadata when applied: not while
        // another program works on the archive; it is tried at the next open.
        const QList<upgrade::BrokenRule> broken = up.applyPendingRules(up.others().isEmpty());
        if (!broken.isEmpty())
            controls::messageBox(brokenRulesText(broken), MessageIcon::Warning, MessageButtons::Ok,
                                 parent);
    } catch (const db::Error& e) {
        // The version is the first thing read after the attach: on a damaged
        // file it is where the damage shows, and it is told as such.
        const QString text =
            isDamagedArchive(e)
                ? damagedReadText(e.text())
                : QStringLiteral("Impossibile controllare la versione dell'archivio:\n%1")
                      .arg(e.text());
        controls::messageBox(text, MessageIcon::Error, MessageButtons::Ok, parent);
        return false;
    }
    return true;
}

} // namespace workspace
