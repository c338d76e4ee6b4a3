// Opening an archive made by an earlier version brings it up to the current
// schema: here, one made before lots could be blocked.

#include "TestDatabase.h"

#include "app/ArchiveSession.h"
#include "app/Settings.h"
#include "controls/MessageBox.h"
#include "recall/RecallSchema.h"

#include <QtTest>

// Turns a current demo archive into one from before lots could be blocked. It then checks that
// opening it through ArchiveSession brings it back to the current schema with no message, and that
// every existing lot gets 'N'.
class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::initEngine(); }
    void cleanupTestCase() { app::setProgramFolder(QString()); }

    void openingAnOlderArchiveUpgradesIt() {
        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            // Procedures and triggers go before the exceptions they raise and the column they
            // read, since the engine refuses to drop objects that others still depend on.
            for (const char* sql :
                 {"DROP PROCEDURE RICHIAMO_MONTE", "DROP PROCEDURE RICHIAMO_VALLE",
                  "DROP TRIGGER PARTITE_FIGLI_BLOCCO_BIU", "DROP TRIGGER PARTITE_FIGLI_BLOCCO_BD",
                  "DROP TRIGGER PARTITE_BLOCCO_BD", "DROP TRIGGER PARTITE_BLOCCO_BIU",
                  "DROP EXCEPTION ERR_RICHIAMO_SENZA_FINE", "DROP EXCEPTION ERR_PARTITA_BLOCCATA",
                  "DROP EXCEPTION ERR_MOVIMENTO_BLOCCATO",
                  "DROP EXCEPTION ERR_PARTITA_BLOCCATA_CANCELLATA",
                  "ALTER TABLE PARTITE DROP BLOCCATA"}) {
                db::exec(t, QString::fromLatin1(sql));
                t.commit();
            }
            // The archive must be seen as outdated here, or the opening below would have nothing
            // to upgrade.
            QVERIFY(recall::archivioDaAggiornare(c));
        }
        app::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        app::ArchiveSession session;
        QVERIFY(session.ApriArchivio());
        // Any message shown during the upgrade fails the test, with its text printed.
        QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('\n')));
        QVERIFY(!recall::archivioDaAggiornare(session.Conn));
        db::Transaction t(session.Conn, db::TransactionOptions{false, true});
        const auto rows =
            db::queryAll(t, "SELECT COUNT(*), SUM(IIF(BLOCCATA = 'N', 1, 0)) FROM PARTITE");
        QVERIFY(rows[0].value(0).toInt() > 0); // the demo's lots, all of them not blocked
        // The IIF adds 1 only for 'N', so a NULL or any other value would make the sum smaller
        // than COUNT(*).
        QCOMPARE(rows[0].value(1).toInt(), rows[0].value(0).toInt());
        t.commit();
        session.ChiudiArchivio();
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
