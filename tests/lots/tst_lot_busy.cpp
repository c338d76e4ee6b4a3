// Saving in the lot window while another station saves: a sale of a lot
// another station is selling from, a link while another station saves a
// link of the same year. The wait is bounded in all, the wait cursor shows
// while it lasts, the message says what is busy, and a station that
// finishes meanwhile lets the save through. The other station is a
// connection of the test's own, on the same archive.

#include "../registries/Session.h"

#include "controls/DataSource.h"
#include "controls/DbEdit.h"
#include "data/Dataset.h"
#include "lots/Lots.h"
#include "lots/Partite.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtTest>

#include <thread>

using namespace regtest;
using regtest::ChildKind;
using lots::TfrmPartite;
using State = data::Dataset::State;
using Command = controls::DataSource::Command;
using Params = QList<QPair<QString, QVariant>>;

namespace {

// A year of the test's own: olives (10) and salt (11) bought, a paste (20)
// and an oil (21) made.
const QStringList kYear = {
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, DATA) "
    "VALUES (1, 2024, 10, '01', 100, 'OL-10', '2024-10-01')",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, DATA) "
    "VALUES (1, 2024, 11, '01', 50, 'SA-11', '2024-10-01')",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, DATA) "
    "VALUES (1, 2024, 20, '03', 60, 'PA-20', '2024-10-02')",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, DATA) "
    "VALUES (1, 2024, 21, '03', 30, 'OI-21', '2024-10-02')",
};
const QByteArray kIni = "[GENERALI]\nAZIENDA=1\nANNO=2024\n";

const QString kRecordBusy = QStringLiteral("La registrazione è in uso da un altro utente");
const QString kLinksBusy =
    QStringLiteral("un'altra postazione sta registrando legami di questo anno");

controls::DbEdit* editOf(QWidget* page, const QString& column) {
    for (auto* e : page->findChildren<controls::DbEdit*>())
        if (e->column() == column && e->isVisibleTo(page))
            return e;
    return nullptr;
}

void typeInto(controls::DbEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// What another station has begun saving and not yet committed.
enum class Other { SaleOfTheLot, LinkOfTheYear };

} // namespace

class TestLotBusy : public QObject {
    Q_OBJECT

    // The save the user makes in the window, up to the moment of F5: a sale
    // of the olives, or a link of the oil to the salt.
    void typeSave(TfrmPartite* w, Other other) {
        data::Dataset* ds = w->Partite;
        if (other == Other::SaleOfTheLot) {
            QVERIFY(w->Ds->execute(Command::Insert));
            QVERIFY(ds->setValues({{"OPERAZIONE", "04"}}));
            // What the source lot's picker copies.
            QVERIFY(ds->setValues({{"C_PADRE", 10}, {"LOTTO", "OL-10"}}));
            typeInto(editOf(w->pnlVendita, "QUANTITA"), "3");
            return;
        }
        QVERIFY(ds->locate("CODICE", {21}));
        QVERIFY(w->DsIngredienti->execute(Command::Insert));
        QVERIFY(w->Ingredienti->setValue("C_PARTITA", 11));
        typeInto(editOf(w->tsComponenti, "QUANTITA"), "2");
    }
    bool save(TfrmPartite* w, Other other) {
        return other == Other::SaleOfTheLot ? w->Ds->execute(Command::Post)
                                            : w->DsIngredienti->execute(Command::Post);
    }
    data::Dataset* saved(TfrmPartite* w, Other other) {
        return other == Other::SaleOfTheLot ? w->Partite : w->Ingredienti;
    }

    // The other station's save, left open on its own connection.
    static void begin(db::Transaction& t, Other other) {
        if (other == Other::SaleOfTheLot)
            db::exec(t, "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, QUANTITA, LOTTO, "
                        "C_PADRE) VALUES (1, 2024, '04', 5, 'OL-10', 10)");
        else
            db::exec(t, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, "
                        "QUANTITA) VALUES (1, 2024, 10, 20, 4)");
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
    }
    void cleanup() { data::Dataset::setLockTimeout(5); }

    // The other station keeps its save open: the user's save gives up
    // within the time allowed in all (not once per row or lock it meets),
    // says what is busy, and leaves the row typed; once the other station
    // has finished, the same save goes through.
    void busyUntilTheOtherFinishes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a sale of a lot another station is selling from")
            << int(Other::SaleOfTheLot) << kRecordBusy;
        QTest::newRow("a link while another station saves a link on another lot")
            << int(Other::LinkOfTheYear) << kLinksBusy;
    }
    void busyUntilTheOtherFinishes() {
        QFETCH(int, kind);
        const Other other = Other(kind);
        QFETCH(QString, message);
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        constexpr int kAllowed = 2;
        data::Dataset::setLockTimeout(kAllowed);
        db::Connection station;
        station.open(s.archiveParams());
        db::Transaction theirs(station);
        begin(theirs, other);

        typeSave(w, other);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!save(w, other));
        const qint64 ms = waited.elapsed();
        QCOMPARE(s.spy().texts().size(), 1);
        QVERIFY2(s.spy().texts().first().contains(message), qPrintable(s.spy().texts().first()));
        if (other == Other::LinkOfTheYear)
            QVERIFY(!s.spy().texts().first().contains(kRecordBusy));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(saved(w, other)->isEditing());
        // The time allowed, and not a second wait of it (the fault waited
        // once per lock): a bound on behaviour, not a measure of speed.
        QVERIFY2(ms >= kAllowed * 1000 && ms < 2 * kAllowed * 1000,
                 qPrintable(QString::number(ms)));

        theirs.commit();
        s.spy().clear();
        QVERIFY2(save(w, other), qPrintable(s.spy().texts().join('\n')));
        QVERIFY(!saved(w, other)->isEditing());
    }

    // The other station finishes while the user's save waits: the save goes
    // through, under the wait cursor, rather than being refused.
    void otherFinishingLetsTheSaveThrough_data() { busyUntilTheOtherFinishes_data(); }
    void otherFinishingLetsTheSaveThrough() {
        QFETCH(int, kind);
        const Other other = Other(kind);
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset::setLockTimeout(10);
        db::Connection station;
        station.open(s.archiveParams());
        auto theirs = std::make_unique<db::Transaction>(station);
        begin(*theirs, other);

        typeSave(w, other);
        bool waitCursor = false;
        saved(w, other)->setSaveHook([&](db::Transaction&, State) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
        });
        // The other station, on a thread of its own, commits a moment later;
        // its connection is that thread's alone meanwhile.
        std::thread finishing([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            theirs->commit();
        });
        const bool ok = save(w, other);
        finishing.join();
        QVERIFY2(ok, qPrintable(s.spy().texts().join('\n')));
        QVERIFY(s.spy().texts().isEmpty());
        QVERIFY(waitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM PARTITE_FIGLI WHERE ANNO = 2024").toInt(),
                 other == Other::LinkOfTheYear ? 2 : 0);
        QCOMPARE(s.scalar("SELECT CAST(QUANTITAUSATA AS INTEGER) FROM PARTITE WHERE ANNO = 2024 "
                          "AND CODICE = 10")
                     .toInt(),
                 other == Other::SaleOfTheLot ? 8 : 4);
    }
};

QTEST_MAIN(TestLotBusy)
#include "tst_lot_busy.moc"
