// The program open on a long customer list, browsed part way and then left
// alone: it holds no transaction, so the commits of other users let the
// engine's oldest snapshot move on; scrolling on afterwards goes on where the
// list stopped, without a gap or a repeated row.

#include "Session.h"

#include "controls/DbGrid.h"
#include "data/Dataset.h"
#include "registries/Clienti.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int kCustomers = 100000;

// The distance between the archive's next transaction and its oldest
// snapshot, as fbstat reads them from the header; -1 when fbstat fails or
// does not give both, so that a check on it can never pass without a
// measure.
qint64 snapshotLag(const QString& archive) {
    QProcess fbstat;
    fbstat.start(QStringLiteral("fbstat"), {QStringLiteral("-h"), archive});
    if (!fbstat.waitForFinished(30000) || fbstat.exitStatus() != QProcess::NormalExit ||
        fbstat.exitCode() != 0)
        return -1;
    const QString out = QString::fromLocal8Bit(fbstat.readAllStandardOutput());
    auto field = [&out](const QString& name) -> qint64 {
        const QRegularExpressionMatch m =
            QRegularExpression(name + QStringLiteral("\\s+(\\d+)")).match(out);
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    const qint64 next = field(QStringLiteral("Next transaction"));
    const qint64 oldest = field(QStringLiteral("Oldest snapshot"));
    if (next < 0 || oldest < 0)
        return -1;
    return next - oldest;
}

} // namespace

class TestIdleTransactions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testdb::initEngine();
        // A moment instead of seconds, so the test need not wait long.
        data::Dataset::setDefaultIdleRelease(300);
    }

    void anIdleProgramHoldsNothingBack() {
        regtest::Session s(
            {QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                 "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) SELECT FIRST 1 CODICE, "
                 "1000 + :I, 'CLIENTE ' || LPAD(MOD(:I * 7919, %1), 6, '0') FROM AZIENDE "
                 "WHERE CODICE > 0 ORDER BY RAGIONESOCIALE; I = I + 1; END END")
                 .arg(kCustomers)});
        auto* w = s.open<registries::TfrmClienti>(regtest::ChildKind::Clienti);
        QVERIFY(w);
        data::Dataset* ds = w->mainDataset();
        QVERIFY(ds->recordCount() > kCustomers);
        // Browsed part way, as a user pages down the list.
        w->Griglia->setFocus();
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(w->Griglia, Qt::Key_PageDown);
        QVERIFY(ds->currentRow() > 100);
        const int had = ds->fetchedCount();
        QVERIFY(had < kCustomers / 10);
        // Left alone a moment: the other users' commits are not held back.
        QTRY_VERIFY_WITH_TIMEOUT(!ds->isReading(), 5000);
        for (int i = 0; i < 20; ++i)
            s.exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO1 = :T WHERE CODICE = 1001"),
                   {{QStringLiteral("T"), QString::number(i)}});
        const qint64 lag = snapshotLag(s.folder() + QStringLiteral("/Archivio.GDB"));
        QVERIFY2(lag >= 0 && lag <= 5, qPrintable(QString::number(lag)));
        // Scrolling on continues the list where it stopped.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(w->Griglia, Qt::Key_PageDown);
        QVERIFY(ds->fetchedCount() > had);
        const int n = ds->fetchedCount();
        QStringList shown;
        for (int r = 0; r < n; ++r)
            shown.append(ds->value(r, ds->columnIndex(QStringLiteral("CODICE"))).toString());
        QStringList expected;
        {
            db::Connection c;
            c.open(s.archiveParams());
            db::Transaction tr(c, {.readOnly = true});
            const auto rows = db::queryAll(
                tr,
                QStringLiteral("SELECT FIRST %1 CODICE FROM CLIENTI WHERE CODICE > 0 AND "
                               "C_AZIENDA = :A ORDER BY NOMINATIVO, CODICE")
                    .arg(n),
                {{QStringLiteral("A"), ds->value(QStringLiteral("C_AZIENDA"))}});
            for (const db::Row& r : rows)
                expected.append(r.value(0).toString());
            tr.commit();
        }
        QCOMPARE(shown, expected);
        QVERIFY(s.closeProgram());
    }
};

QTEST_MAIN(TestIdleTransactions)
#include "tst_idle_transactions.moc"
