// The GTIN of a description, typed by the user in "Descrizioni": checked
// when the row is saved (a wrong length, a character that is not a digit or
// a wrong check digit refused in Italian, the row kept as typed), stored
// when right, left empty when not typed.

#include "Session.h"

#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "data/Dataset.h"
#include "registries/Descrizioni.h"

#include <QtTest>

using regtest::ChildKind;
using regtest::Session;
using State = data::Dataset::State;

namespace {

// `right`: the check digit the others call for, when only the last is wrong.
QString refusal(const QString& gtin, const QString& right = {}) {
    QString text = QStringLiteral("Il GTIN \"%1\" non è valido: deve avere 8, 12, 13 o 14 cifre "
                                  "e l'ultima deve essere la cifra di controllo delle altre.")
                       .arg(gtin);
    if (!right.isEmpty())
        text += QStringLiteral(" Con queste cifre la cifra di controllo dovrebbe essere %1.")
                    .arg(right);
    return text;
}

} // namespace

class TestDescriptionsGtin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testdb::initEngine(); }

    void typedAndSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("EAN-13") << "8051234100037" << true;
        QTest::newRow("GTIN-14") << "18051234100034" << true;
        QTest::newRow("EAN-8") << "96385074" << true;
        QTest::newRow("UPC-A") << "036000291452" << true;
        QTest::newRow("none") << "" << true;
        QTest::newRow("wrong check digit") << "8051234100038" << false;
        QTest::newRow("eleven digits") << "80512341000" << false;
        QTest::newRow("a letter") << "805123410003A" << false;
    }
    // A new description with its GTIN, typed and saved with F5.
    void typedAndSaved() {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        QVERIFY(w->eGtin);
        s.key(Qt::Key_F3);
        QTest::keyClicks(w->IB_Edit1, "olio in lattina 5 l");
        w->eGtin->setFocus();
        QTest::keyClicks(w->eGtin, typed);
        s.key(Qt::Key_F5);
        const QVariant stored =
            s.scalar("SELECT GTIN FROM DESCRIZIONI WHERE DESCRIZIONE = 'OLIO IN LATTINA 5 L'");
        if (saved) {
            QVERIFY2(s.spy().texts().isEmpty(), qPrintable(s.spy().texts().join(u'|')));
            QCOMPARE(w->IB_Query1->state(), State::Browse);
            QCOMPARE(stored.isNull(), typed.isEmpty());
            QCOMPARE(stored.toString(), typed);
        } else {
            QCOMPARE(s.spy().texts(),
                     QStringList{refusal(typed, typed == "8051234100038" ? "7" : "")});
            // Nothing saved; the row waits, as typed, to be put right.
            QCOMPARE(w->IB_Query1->state(), State::Insert);
            QCOMPARE(w->eGtin->text(), typed);
            QVERIFY(!stored.isValid() || stored.isNull());
            QCOMPARE(s.scalar("SELECT COUNT(*) FROM DESCRIZIONI WHERE DESCRIZIONE = "
                              "'OLIO IN LATTINA 5 L'")
                         .toInt(),
                     0);
            s.key(Qt::Key_F6);
        }
    }

    // A description already saved: a wrong GTIN typed over the right one is
    // refused and the archive keeps the right one.
    void changedToAWrongOne() {
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        QVERIFY(w->IB_Query1->locate("DESCRIZIONE", {"OLIO EXTRAVERGINE DI OLIVA"}));
        QCOMPARE(w->eGtin->text(), QStringLiteral("8051234100020"));
        s.key(Qt::Key_F2);
        w->eGtin->setFocus();
        w->eGtin->selectAll();
        QTest::keyClicks(w->eGtin, "8051234100027");
        QCOMPARE(w->eGtin->text(), QStringLiteral("8051234100027"));
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), QStringList{refusal("8051234100027", "0")});
        QCOMPARE(w->IB_Query1->state(), State::Edit);
        s.key(Qt::Key_F6);
        QCOMPARE(s.scalar("SELECT GTIN FROM DESCRIZIONI WHERE DESCRIZIONE = "
                          "'OLIO EXTRAVERGINE DI OLIVA'")
                     .toString(),
                 QStringLiteral("8051234100020"));
    }

    // Blanks typed in a GTIN are dropped; a GTIN another description has,
    // in any of its lengths, is refused naming that description.
    void tidiedOrRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("says");
        QTest::newRow("a blank after") << "8051234100037 "
                                       << "8051234100037"
                                       << "";
        QTest::newRow("a blank inside") << "805123 4100037"
                                        << "8051234100037"
                                        << "";
        const QString taken = "è già della descrizione \"OLIO EXTRAVERGINE DI OLIVA\"";
        QTest::newRow("the oil's GTIN") << "8051234100020"
                                        << "" << taken;
        QTest::newRow("the oil's GTIN in 14 digits") << "08051234100020"
                                                     << "" << taken;
    }
    void tidiedOrRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, says);
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        s.key(Qt::Key_F3);
        QTest::keyClicks(w->IB_Edit1, "olio in lattina 5 l");
        w->eGtin->setFocus();
        QTest::keyClicks(w->eGtin, typed);
        s.key(Qt::Key_F5);
        const QVariant saved =
            s.scalar("SELECT GTIN FROM DESCRIZIONI WHERE DESCRIZIONE = 'OLIO IN LATTINA 5 L'");
        if (stored.isEmpty()) {
            QCOMPARE(s.spy().texts().size(), 1);
            QVERIFY2(s.spy().texts().first().contains(says), qPrintable(s.spy().texts().first()));
            QCOMPARE(w->IB_Query1->state(), State::Insert);
            QVERIFY(!saved.isValid() || saved.isNull());
            s.key(Qt::Key_F6);
        } else {
            QVERIFY2(s.spy().texts().isEmpty(), qPrintable(s.spy().texts().join(u'|')));
            QCOMPARE(saved.toString(), stored);
        }
    }

    // The list shows each description's GTIN beside it.
    void listShowsTheGtin() {
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        QVERIFY(w->IB_Query1->locate("DESCRIZIONE", {"OLIO EXTRAVERGINE DI OLIVA"}));
        const auto grids = w->findChildren<controls::DbGrid*>();
        QVERIFY(!grids.isEmpty());
        for (controls::DbGrid* grid : grids) {
            const int section = grid->sectionOf("GTIN");
            QVERIFY(section >= 0);
            QCOMPARE(grid->model()->headerData(section, Qt::Horizontal).toString(),
                     QStringLiteral("GTIN"));
            QCOMPARE(grid->model()->data(grid->currentIndex().siblingAtColumn(section)).toString(),
                     QStringLiteral("8051234100020"));
        }
    }
};

QTEST_MAIN(TestDescriptionsGtin)
#include "tst_descriptions_gtin.moc"
