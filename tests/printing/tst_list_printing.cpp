// The print button of the registry windows: the options dialog, and a
// listing that prints exactly the rows the window shows, in its order,
// whatever the user searched for.

#include "PageCatcher.h"
#include "PageText.h"
#include "Session.h"
#include "controls/DbGrid.h"
#include "lots/Lots.h"
#include "lots/Partite.h"
#include "printing/StampaAnagrafica.h"
#include "registries/Aziende.h"
#include "registries/Clienti.h"
#include "registries/Fornitori.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using printing::TfrmStampaAnagrafica;
using registries::PrintShape;
using regtest::ChildKind;

namespace {

// Customers whose names hold quotes, SQL words and a parameter's name.
const QStringList kTrickyCustomers = {"INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO) "
                                      "VALUES (1, 50, 'S', 'O''HARA FOR UPDATE')",
                                      "INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO) "
                                      "VALUES (1, 51, 'S', 'SELECT * FROM AZIENDE; --')",
                                      "INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO) "
                                      "VALUES (1, 52, 'S', 'D''ANGELO'' OR ''1''=''1')",
                                      "INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO) "
                                      "VALUES (1, 53, 'S', 'PROVA :MLNK_C_AZIENDA_0')",
                                      "INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO) "
                                      "VALUES (2, 54, 'S', 'O''HARA DI UN''ALTRA AZIENDA')"};

// Answers the print options dialog when it shows, noting its two texts.
struct DialogAnswer {
    QString filtro;
    QString rec;
    bool seen = false;

    explicit DialogAnswer(bool proceed) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, proceed] {
            auto* d = qobject_cast<TfrmStampaAnagrafica*>(QApplication::activeModalWidget());
            // The count may come after the dialog: wait for it.
            if (!d || d->lblRec->text().endsWith(QLatin1String("...")))
                return;
            seen = true;
            filtro = d->lblFiltro->text();
            rec = d->lblRec->text();
            (proceed ? d->BitBtn1 : d->BitBtn2)->click();
            timer->deleteLater();
        });
        timer->start();
    }
};

// The printed values of a column against the window's: the same rows in the
// same order, each value whole, though a long one may take several lines.
bool sameRows(const QStringList& printed, const QStringList& shown) {
    qsizetype p = 0;
    for (const QString& value : shown) {
        if (p >= printed.size()) {
            qWarning() << "printed" << printed << "shown" << shown;
            return false;
        }
        QString whole = printed[p++];
        while (whole != value && p < printed.size()) {
            const QString spaced = whole + u' ' + printed[p];
            const QString joined = whole + printed[p];
            if (value.startsWith(spaced))
                whole = spaced;
            else if (value.startsWith(joined))
                whole = joined;
            else
                break;
            ++p;
        }
        if (whole != value) {
            qWarning() << "printed" << whole << "shown" << value;
            return false;
        }
    }
    if (p != printed.size()) {
        qWarning() << "printed" << printed << "shown" << shown;
        return false;
    }
    return true;
}

QStringList windowColumn(data::Dataset* ds, const QString& column) {
    ds->fetchAll();
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) {
        ds->moveTo(r);
        out << ds->text(column);
    }
    return out;
}

// The band's left edge (10 mm) plus the first column's x.
constexpr qreal kFirstColumn = 38 + 5;

} // namespace

class TestListPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
    }

    void dialogAndCancel() {
        regtest::Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(w);
        PageCatcher caught;
        const int shown = w->Clienti->recordCount();
        {
            DialogAnswer answer(false);
            w->btnStampa->click();
            QVERIFY(answer.seen);
            QCOMPARE(answer.filtro, QStringLiteral("Archivio filtrato : NO"));
            QCOMPARE(answer.rec,
                     QStringLiteral("Record interessati all'operazione di stampa : %1").arg(shown));
        }
        QCOMPARE(caught.previews, 0);
        QVERIFY(s.spy().shown().isEmpty());

        QVERIFY(w->Clienti->search());
        QVERIFY(w->Clienti->setCriterion("COMUNE", "SIENA"));
        QVERIFY(w->Clienti->post());
        DialogAnswer answer(true);
        w->mnuStampaDettagli->trigger();
        QCOMPARE(answer.filtro, QStringLiteral("Archivio filtrato : SI"));
        QCOMPARE(answer.rec, QStringLiteral("Record interessati all'operazione di stampa : %1")
                                 .arg(w->Clienti->recordCount()));
        QCOMPARE(caught.previews, 1);
        QVERIFY(caught.pages[0].contains("Quarzola - Gestione Tracciabilità 0.10"));
    }

    void searchPrintsTheRowsShown_data() {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<int>("rows");
        QTest::newRow("quote") << "O'HARA" << 1;
        QTest::newRow("for update") << "*FOR UPDATE*" << 1;
        QTest::newRow("sql words") << "SELECT * FROM*" << 1;
        QTest::newRow("always true") << "*' OR '1'='1" << 1;
        QTest::newRow("parameter name") << "*:MLNK_C_AZIENDA_0" << 1;
        QTest::newRow("nothing matches") << "NESSUNO'" << 0;
    }
    void searchPrintsTheRowsShown() {
        QFETCH(QString, criterion);
        QFETCH(int, rows);
        regtest::Session s(kTrickyCustomers);
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(w);
        QVERIFY(w->Clienti->search());
        QVERIFY(w->Clienti->setCriterion("NOMINATIVO", criterion));
        QVERIFY(w->Clienti->post());
        const QStringList shown = windowColumn(w->Clienti, "NOMINATIVO");
        QCOMPARE(shown.size(), rows);

        PageCatcher caught;
        DialogAnswer answer(true);
        w->btnStampaClick(PrintShape::Tabellare);
        QCOMPARE(caught.previews, 1);
        QCOMPARE(caught.pages.size(), 1);
        QVERIFY(caught.pages[0].contains("Anagrafica Clienti"));
        QVERIFY(caught.pages[0].contains("Nominativo"));
        QVERIFY(sameRows(caught.column(kFirstColumn, "Nominativo"), shown));
        QVERIFY(s.spy().shown().isEmpty());
    }

    void statementOfAFilteredReorderedList() {
        regtest::Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(w);
        QVERIFY(w->Clienti->search());
        QVERIFY(w->Clienti->setCriterion("NOMINATIVO", "*A*"));
        QVERIFY(w->Clienti->post());
        QVERIFY(w->Clienti->toggleOrdering("COMUNE"));
        QVERIFY(w->Clienti->toggleOrdering("COMUNE"));
        QVERIFY(w->Clienti->orderingDescending());

        const printing::PrintQuery q =
            printing::composePrintQuery(*w->Clienti, *w->listDefinition(), s.archiveParams());
        QVERIFY2(q.sql.startsWith("SELECT CLIENTI.*\nFROM CLIENTI\n"), qPrintable(q.sql));
        QVERIFY(q.sql.contains("CODICE > 0"));
        QVERIFY(q.sql.contains(":MLNK_C_AZIENDA_0"));
        // What the user typed is a bound value, never text of the statement.
        QVERIFY2(!q.sql.contains("%A%"), qPrintable(q.sql));
        QVERIFY2(q.sql.endsWith("\nFOR UPDATE\nORDER BY COMUNE DESC "), qPrintable(q.sql));
        QCOMPARE(q.bindings.size(), 2);
        QCOMPARE(q.bindings[0].first, QStringLiteral("SRCH_0"));
        QVERIFY(q.sql.contains(":SRCH_0"));
        QCOMPARE(q.bindings[0].second.toString(), QStringLiteral("%A%"));
        QCOMPARE(q.bindings[1].first, QStringLiteral("MLNK_C_AZIENDA_0"));
        QCOMPARE(q.bindings[1].second.toLongLong(), 1);

        const QStringList shown = windowColumn(w->Clienti, "NOMINATIVO");
        QVERIFY(shown.size() > 2);
        PageCatcher caught;
        DialogAnswer answer(true);
        w->btnStampaClick(PrintShape::Tabellare);
        QVERIFY(sameRows(caught.column(kFirstColumn, "Nominativo"), shown));
        // The window keeps the last print statement.
        QCOMPARE(w->qryStampa->sql(), q.sql);
    }

    void everyRegistryPrints_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("row");
        QTest::newRow("companies") << int(ChildKind::Aziende) << "Anagrafica Aziende"
                                   << "Rag.Sociale"
                                   << "MONTALCINO";
        QTest::newRow("customers") << int(ChildKind::Clienti) << "Anagrafica Clienti"
                                   << "Nominativo"
                                   << "SIENA";
        QTest::newRow("suppliers") << int(ChildKind::Fornitori) << "Anagrafica Fornitori"
                                   << "Rag.Sociale"
                                   << "BUONCONVENTO";
        QTest::newRow("lots") << int(ChildKind::Partite) << "Dati Partita"
                              << "Lotto"
                              << "VS-25-4471";
    }
    void everyRegistryPrints() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, row);
        regtest::Session s;
        auto* w = qobject_cast<registries::RegistryWindow*>(s.open(ChildKind(kind)));
        QVERIFY(w);
        PageCatcher caught;
        for (PrintShape shape : {PrintShape::Tabellare, PrintShape::Dettagli}) {
            DialogAnswer answer(true);
            w->btnStampaClick(shape);
            QVERIFY(answer.seen);
            const PageText& page = caught.pages.value(0);
            QVERIFY(page.contains(title));
            QVERIFY(page.contains(row));
            QVERIFY(page.contains(heading));
        }
        QCOMPARE(caught.previews, 2);
        QVERIFY(s.spy().shown().isEmpty());
    }

    // A list longer than what the window has read: the dialog does not wait
    // for the count, which comes from the server and is the rows printed.
    void countOfALongList() {
        regtest::Session s({QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 4000) DO BEGIN "
            "INSERT INTO CLIENTI (C_AZIENDA, CODICE, ATTIVO, NOMINATIVO, COMUNE) VALUES "
            "(1, :I, 'S', 'CLIENTE ' || :I, 'SIENA'); I = I + 1; END END")});
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(w);
        QVERIFY(!w->Clienti->allFetched());
        DialogAnswer answer(false);
        w->btnStampa->click();
        QVERIFY(answer.seen);
        QVERIFY(!w->Clienti->allFetched());
        const int all = w->Clienti->recordCount(); // counted by the server, rows not read
        QVERIFY(all > 3000);
        QCOMPARE(answer.rec,
                 QStringLiteral("Record interessati all'operazione di stampa : %1").arg(all));
    }

    // The print menu of the lot window prints the current lot's two sheets,
    // and offers neither while a lot is being typed.
    void lotSheetsOfTheCurrentLot() {
        regtest::Session s;
        auto* w = s.open<lots::TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        QVERIFY(w->Partite->locate("LOTTO", {"VS-25-4471"}));
        PageCatcher caught;
        const QList<QPair<QAction*, QString>> items = {
            {w->mnuSchedaInformativa, "Scheda Informazioni Partita"},
            {w->mnuScheda, "Scheda Tracciabilità"}};
        for (const auto& [item, title] : items) {
            emit w->pupStampa->aboutToShow();
            QVERIFY(item->isEnabled());
            item->trigger();
            QVERIFY(caught.strings().join('|').contains(title));
            QVERIFY(caught.pages.value(0).contains("VS-25-4471"));
        }
        QCOMPARE(caught.previews, 2);
        QVERIFY(s.spy().shown().isEmpty());

        w->Griglia->setFocus();
        s.key(Qt::Key_F3);
        emit w->pupStampa->aboutToShow();
        QVERIFY(!w->mnuSchedaInformativa->isEnabled());
        QVERIFY(!w->mnuScheda->isEnabled());
    }
};

QTEST_MAIN(TestListPrinting)
#include "tst_list_printing.moc"
