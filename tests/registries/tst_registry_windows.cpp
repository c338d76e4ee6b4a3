// The registry windows driven as a user drives them, on the demo archive:
// opening from the navigation bar, new rows, deleting, the error messages,
// closing, searching, the grid layout file, Enter as Tab, the long notes and
// the print hook. The companies window has its own test.

#include "Session.h"

#include "workspace/ArchiveErrors.h"
#include "workspace/Settings.h"
#include "controls/DataActions.h"
#include "controls/DataBars.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/DbMemo.h"
#include "controls/GridLayout.h"
#include "controls/IncSearch.h"
#include "controls/OutlookBar.h"
#include "registries/Aziende.h"
#include "registries/Clienti.h"
#include "registries/Descrizioni.h"
#include "registries/Fornitori.h"
#include "registries/Posizioni.h"
#include "registries/Registries.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <csignal>

using namespace regtest;
using regtest::ChildKind;
using registries::RegistryWindow;
using State = data::Dataset::State;
using Command = controls::DataSource::Command;
using controls::MessageResult;

Q_DECLARE_METATYPE(regtest::ChildKind)
Q_DECLARE_METATYPE(controls::MessageResult)
Q_DECLARE_METATYPE(data::Dataset::State)

namespace {

const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);

controls::DbEdit* editOf(QWidget* window, const QString& column) {
    for (auto* e : window->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

QColor baseOf(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

QString tableOf(ChildKind kind) {
    switch (kind) {
    case ChildKind::Aziende:
        return QStringLiteral("AZIENDE");
    case ChildKind::Clienti:
        return QStringLiteral("CLIENTI");
    case ChildKind::Fornitori:
        return QStringLiteral("FORNITORI");
    case ChildKind::Descrizioni:
        return QStringLiteral("DESCRIZIONI");
    case ChildKind::Posizioni:
        return QStringLiteral("POSIZIONI");
    default:
        return QString();
    }
}

// Types over whatever the edit holds.
void retype(controls::DbEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

// A customers window whose print handler records what it was asked.
class RecordingClienti : public registries::TfrmClienti {
public:
    using TfrmClienti::TfrmClienti;
    QList<registries::PrintShape> asked;
    void btnStampaClick(registries::PrintShape shape) override { asked.append(shape); }
};

// A customers window that notes the events its filter sees from objects
// that are not its own.
class WatchingClienti : public registries::TfrmClienti {
public:
    using TfrmClienti::TfrmClienti;
    int outside = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QObject* o = watched;
        while (o && o != this)
            o = o->parent();
        if (!o)
            ++outside;
        return TfrmClienti::eventFilter(watched, event);
    }
};

// A customers window with handlers of its own on its dataset, which note
// whether they run once this window's part of the object is destroyed.
class HandlingClienti : public registries::TfrmClienti {
public:
    static inline const void* gone = nullptr;
    static inline int lateCalls = 0;

    explicit HandlingClienti(workspace::Workspace& owner) : TfrmClienti(owner) {
        const void* self = this;
        const auto handler = [self] {
            if (gone == self)
                ++lateCalls;
        };
        connect(Clienti, &data::Dataset::stateChanged, this, handler);
        connect(Clienti, &data::Dataset::afterClose, this, handler);
        connect(Clienti, &data::Dataset::rowsReset, this, handler);
        connect(Ds, &controls::DataSource::commandsChanged, this, handler);
    }
    ~HandlingClienti() override { gone = this; }
};

} // namespace

class TestRegistryWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testdb::initEngine(); }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    void opensFromNavigation_data() {
        QTest::addColumn<ChildKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("longHint");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QStringList>("columns"); // a bare name: the grid's own width
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("rowsSql");

        QTest::newRow("Aziende") << ChildKind::Aziende << "Archivio Aziende" << true
                                 << QSize(540, 450) << QSize(540, 450) << QColor(255, 234, 234)
                                 << QStringList{"RAGIONESOCIALE=WIDTH=175", "SIGLA",
                                                "INDIRIZZO=WIDTH=95", "TELEFONO1=WIDTH=98",
                                                "NOTEBREVI=WIDTH=50"}
                                 << "Ragione Sociale"
                                 << "SELECT COUNT(*) FROM AZIENDE";
        QTest::newRow("Clienti")
            << ChildKind::Clienti << "Archivio Clienti" << true << QSize(541, 430)
            << QSize(540, 430) << QColor(230, 230, 255)
            << QStringList{"NOMINATIVO=WIDTH=236", "INDIRIZZO=WIDTH=135", "TELEFONO1=WIDTH=98",
                           "NOTEBREVI=WIDTH=50"}
            << "Nominativo"
            << "SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE > 0";
        QTest::newRow("Fornitori")
            << ChildKind::Fornitori << "Archivio Fornitori" << false << QSize(540, 430)
            << QSize(540, 430) << QColor(226, 226, 194)
            << QStringList{"RAGIONESOCIALE=WIDTH=200", "INDIRIZZO=WIDTH=140", "TELEFONO1=WIDTH=98",
                           "NOTEBREVI=WIDTH=32"}
            << "Ragione Sociale"
            << "SELECT COUNT(*) FROM FORNITORI WHERE C_AZIENDA = 1 AND CODICE > 0";
        QTest::newRow("Descrizioni")
            << ChildKind::Descrizioni << "Archivio Descrizioni Partite" << false << QSize(520, 300)
            << QSize(520, 300) << QColor(240, 240, 240)
            << QStringList{"DESCRIZIONE", "GTIN=WIDTH=120"} << "Descrizione Partita"
            << "SELECT COUNT(*) FROM DESCRIZIONI";
        QTest::newRow("Posizioni") << ChildKind::Posizioni << "Archivio Posizioni Partite" << false
                                   << QSize(520, 300) << QSize(520, 300) << QColor(240, 240, 240)
                                   << QStringList{"DESCRIZIONE"} << "Descrizione"
                                   << "SELECT COUNT(*) FROM POSIZIONI";
    }
    void opensFromNavigation() {
        QFETCH(ChildKind, kind);
        QFETCH(QString, caption);
        QFETCH(bool, longHint);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QColor, tint);
        QFETCH(QStringList, columns);
        QFETCH(QString, heading);
        QFETCH(QString, rowsSql);

        Session s;
        auto* w = s.open<RegistryWindow>(kind);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(s.master().pnlAbout->text(), caption);
        QCOMPARE(s.master().pnlHelp->text(),
                 longHint ? registries::longKeyHint() : registries::shortKeyHint());
        QVERIFY(s.master().pnlHelp->text().startsWith(
            "F2 : Modifica -- F3 : Aggiungi -- F4 : Cancella -- F5 : Conferma -- F6 : Annulla "
            "-- F7 : Aggiorna -- F8 : Ricerca"));
        QCOMPARE(w->size(), size);
        QCOMPARE(w->minimumSize(), minimum);
        // Its frame cannot make it smaller.
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(frame);
        frame->resize(100, 100);
        QVERIFY(w->width() >= minimum.width() && w->height() >= minimum.height());

        // The registries of ready-made texts are the compact ones.
        const bool full = kind != ChildKind::Descrizioni && kind != ChildKind::Posizioni;
        QCOMPARE(w->isFull(), full);
        QWidget* tinted = full ? static_cast<QWidget*>(w->Panel1) : w;
        QCOMPARE(tinted->palette().color(QPalette::Window), tint);
        controls::DbGrid* grid = full ? w->Griglia : w->IB_Grid1;
        QVERIFY(grid);
        const QList<controls::GridColumn> shown = grid->columnList();
        QCOMPARE(shown.size(), columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const auto expected = controls::parseGridColumns({columns[i]});
            QVERIFY(expected);
            QCOMPARE(shown[i].name, expected->first().name);
            if (expected->first().width > 0)
                QCOMPARE(shown[i].width, expected->first().width);
        }
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), heading);

        // Every row of the table (of the working company) is listed.
        data::Dataset* ds = w->mainDataset();
        ds->fetchAll();
        QCOMPARE(qint64(ds->fetchedCount()), s.scalar(rowsSql).toLongLong());
        QVERIFY(ds->fetchedCount() > 0);

        // The full shape alone searches, refreshes from its bar and prints.
        QCOMPARE(w->ActionList1->searchAction() != nullptr, full);
        QCOMPARE(!w->IB_UpdateBar1->button(Command::Refresh)->isHidden(), full);
        QCOMPARE(w->IB_SearchBar1 != nullptr, full);
        QCOMPARE(w->btnStampa != nullptr, full);

        // A second click brings the same window forward.
        QCOMPARE(s.open<RegistryWindow>(kind), w);
        QCOMPARE(s.master().childWindows().size(), 1);
        QVERIFY(s.spy().shown().isEmpty());
    }

    void newRowIsStoredInCapitals_data() {
        QTest::addColumn<ChildKind>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("defaults"); // COLUMN=value of the new row

        const QStringList customer{"ATTIVO=S", "C_AZIENDA=1"};
        const QStringList company{"ATTIVO=S", "UTILIZZOCODICEBARRE=S", "GENERATORECODBARRE=1",
                                  "NUMCIFREDECIMALI=2"};
        QTest::newRow("customer name") << ChildKind::Clienti << "NOMINATIVO"
                                       << "rossi mario"
                                       << "ROSSI MARIO" << customer;
        QTest::newRow("customer contact keeps its case") << ChildKind::Clienti << "RIFERIMENTO"
                                                         << "Mario Rossi"
                                                         << "Mario Rossi" << customer;
        QTest::newRow("supplier e-mail") << ChildKind::Fornitori << "EMAIL"
                                         << "info@frantoio.it"
                                         << "INFO@FRANTOIO.IT" << customer;
        QTest::newRow("company tax code") << ChildKind::Aziende << "CODFISCPIVA"
                                          << "it01234560520"
                                          << "IT01234560520" << company;
        QTest::newRow("company contact keeps its case") << ChildKind::Aziende << "RIFERIMENTO"
                                                        << "Giulia Bartolini"
                                                        << "Giulia Bartolini" << company;
        QTest::newRow("company barcode prefix keeps its case")
            << ChildKind::Aziende << "PREFISSOCODBARRE"
            << "ab12"
            << "ab12" << company;
        QTest::newRow("description") << ChildKind::Descrizioni << "DESCRIZIONE"
                                     << "olio nuovo"
                                     << "OLIO NUOVO" << QStringList();
        QTest::newRow("position") << ChildKind::Posizioni << "DESCRIZIONE"
                                  << "cella frigo"
                                  << "CELLA FRIGO" << QStringList();
    }
    void newRowIsStoredInCapitals() {
        QFETCH(ChildKind, kind);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, defaults);

        Session s;
        auto* w = s.open<RegistryWindow>(kind);
        QVERIFY(w);
        data::Dataset* ds = w->mainDataset();
        s.key(Qt::Key_F3);
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(baseOf(w->IB_Edit1), kLime);
        if (w->isFull()) {
            QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
            QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
        }
        controls::DbEdit* edit = editOf(w, column);
        QVERIFY(edit);
        QTest::keyClicks(edit, typed);
        s.key(Qt::Key_F5);
        QCOMPARE(ds->state(), State::Browse);
        QVERIFY(s.spy().shown().isEmpty());

        const QVariant code = ds->value("CODICE");
        QVERIFY(code.toLongLong() > 0);
        const QString where = QStringLiteral(" FROM %1 WHERE CODICE = :C").arg(tableOf(kind));
        QCOMPARE(s.scalar("SELECT " + column + where, {{"C", code}}).toString(), stored);
        for (const QString& d : defaults) {
            const QStringList pair = d.split('=');
            QCOMPARE(s.scalar("SELECT " + pair[0] + where, {{"C", code}}).toString().trimmed(),
                     pair[1]);
        }
    }

    // F6 on a new row leaves the list as it was: no blank row in the grid,
    // the row the user stood on current again.
    void cancelledNewRowLeavesTheListAsItWas() {
        Session s;
        auto* w = s.open<RegistryWindow>(ChildKind::Clienti);
        QVERIFY(w);
        data::Dataset* ds = w->mainDataset();
        const QString before = ds->text("NOMINATIVO");
        s.key(Qt::Key_F3);
        QTest::keyClicks(w->IB_Edit1, "rossi");
        s.key(Qt::Key_F6);
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(ds->text("NOMINATIVO"), before);
        QCOMPARE(w->IB_Edit1->text(), before);
        QAbstractItemModel* model = w->Griglia->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        QCOMPARE(model->rowCount(), ds->fetchedCount());
        QCOMPARE(
            model->rowCount(),
            s.scalar("SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE > 0").toInt());
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY(!model->index(r, 0).data().toString().isEmpty());
        QCOMPARE(w->Griglia->currentIndex().row(), ds->currentRow());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("namedByALot");
        QTest::addColumn<MessageResult>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("unused, confirmed")
            << false << MessageResult::Ok << true << QStringList{kConfirmDelete};
        QTest::newRow("unused, cancelled")
            << false << MessageResult::Cancel << false << QStringList{kConfirmDelete};
        QTest::newRow("named by a lot, confirmed")
            << true << MessageResult::Ok << false << QStringList{kConfirmDelete, kForeignKey};
    }
    void deleteAsksFirst() {
        QFETCH(bool, namedByALot);
        QFETCH(MessageResult, answer);
        QFETCH(bool, deleted);
        QFETCH(QStringList, messages);

        Session s;
        const QString used = "EXISTS (SELECT 1 FROM PARTITE P WHERE P.C_AZIENDA = F.C_AZIENDA "
                             "AND P.C_FORNITORE = F.CODICE)";
        const qint64 code =
            s.scalar("SELECT FIRST 1 F.CODICE FROM FORNITORI F WHERE F.C_AZIENDA = 1 AND "
                     "F.CODICE > 0 AND " +
                     QString(namedByALot ? "" : "NOT ") + used)
                .toLongLong();
        QVERIFY(code > 0);

        auto* w = s.open<registries::TfrmFornitori>(ChildKind::Fornitori);
        QVERIFY(w->Fornitori->locate("CODICE", {code}));
        s.key(Qt::Key_F4);
        QCOMPARE(w->Fornitori->state(), State::Delete);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        QCOMPARE(baseOf(w->IB_Edit1), kRed);

        s.spy().queueAnswer(answer);
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), messages);
        QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Warning);
        QCOMPARE(s.spy().shown().first().buttons, controls::MessageButtons::OkCancel);
        const qint64 left =
            s.scalar("SELECT COUNT(*) FROM FORNITORI WHERE C_AZIENDA = 1 AND CODICE = :C",
                     {{"C", code}})
                .toLongLong();
        QCOMPARE(left, deleted ? 0 : 1);
        if (deleted) {
            QCOMPARE(w->Fornitori->state(), State::Browse);
            return;
        }
        // Still marked, and still red, until F6.
        QCOMPARE(w->Fornitori->state(), State::Delete);
        QCOMPARE(baseOf(w->IB_Edit1), kRed);
        s.key(Qt::Key_F6);
        QCOMPARE(w->Fornitori->state(), State::Browse);
        QVERIFY(baseOf(w->IB_Edit1) != kRed);
        QCOMPARE(w->Fornitori->value("CODICE").toLongLong(), code);
    }

    void aFailedDeleteThatIsNoForeignKey() {
        // The database refuses the delete for a reason of its own.
        Session s({"CREATE EXCEPTION E_POSIZIONE_FISSA 'posizione fissa'",
                   "CREATE TRIGGER POSIZIONI_BD FOR POSIZIONI ACTIVE BEFORE DELETE AS "
                   "BEGIN EXCEPTION E_POSIZIONE_FISSA; END"});
        auto* w = s.open<registries::TfrmPosizioni>(ChildKind::Posizioni);
        const int rows = w->IB_Query1->fetchedCount();
        s.key(Qt::Key_F4);
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), (QStringList{kConfirmDelete, kDeleteFailed}));
        QCOMPARE(s.spy().shown().last().icon, controls::MessageIcon::Error);
        QCOMPARE(w->IB_Query1->state(), State::Delete);
        QCOMPARE(w->IB_Query1->fetchedCount(), rows);
    }

    void saveErrors_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<ChildKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // the whole text, or a part of the server's
        QTest::addColumn<bool>("ours");

        QTest::newRow("duplicate key (a year the company has)")
            << QStringList() << ChildKind::Aziende << "2025" << kDuplicate << true;
        QTest::newRow("duplicate in a unique index")
            << QStringList{"CREATE UNIQUE INDEX UQ_DESCRIZIONI ON DESCRIZIONI (DESCRIZIONE)"}
            << ChildKind::Descrizioni << "tappi antirabbocco" << kDuplicate << true;
        QTest::newRow("a description already there")
            << QStringList() << ChildKind::Descrizioni << "olio extravergine di oliva" << kDuplicate
            << true;
        QTest::newRow("a position already there")
            << QStringList() << ChildKind::Posizioni << "silos inox 1" << kDuplicate << true;
        QTest::newRow("a year out of its range")
            << QStringList() << ChildKind::Aziende << "99999"
            << "Il valore del campo \"Anno\" non è ammesso." << true;
        QTest::newRow("no year") << QStringList() << ChildKind::Aziende << ""
                                 << "Il campo \"Anno\" è obbligatorio." << true;
        QTest::newRow("any other error shows the server's text")
            << QStringList{"CREATE EXCEPTION E_ANNO_CHIUSO 'anni chiusi dal commercialista'",
                           "CREATE TRIGGER ANNI_BI_CHIUSO FOR ANNI ACTIVE BEFORE INSERT AS "
                           "BEGIN EXCEPTION E_ANNO_CHIUSO; END"}
            << ChildKind::Aziende << "2030"
            << "anni chiusi dal commercialista" << false;
    }
    void saveErrors() {
        QFETCH(QStringList, setup);
        QFETCH(ChildKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, ours);

        Session s(setup);
        auto* w = s.open<RegistryWindow>(kind);
        data::Dataset* ds = w->mainDataset();
        controls::DbEdit* edit = w->IB_Edit1;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (auto* companies = qobject_cast<registries::TfrmAziende*>(w)) {
            // A year of the company shown, on the page "Varie".
            w->PageControl1->setCurrentWidget(companies->tsAnni);
            ds = companies->Anni;
            edit = editOf(companies->pnlAnni, "ANNO");
            modifiers = Qt::ShiftModifier;
        }
        s.key(Qt::Key_F3, modifiers);
        QCOMPARE(ds->state(), State::Insert);
        QTest::keyClicks(edit, typed);
        s.key(Qt::Key_F5, modifiers);

        QCOMPARE(s.spy().shown().size(), 1);
        QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Error);
        if (ours)
            QCOMPARE(s.spy().texts().first(), message);
        else
            QVERIFY2(s.spy().texts().first().contains(message),
                     qPrintable(s.spy().texts().first()));
        // The row stays as typed, to be corrected or abandoned.
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(edit->text(), typed.toUpper());
        s.key(Qt::Key_F6, modifiers);
        QCOMPARE(ds->state(), State::Browse);
    }

    // A text takes no more characters than its column holds, however it
    // comes in; a criterion may be longer.
    void textsStopAtTheColumnLength_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("name typed") << "NOMINATIVO" << 100 << false;
        QTest::newRow("name pasted") << "NOMINATIVO" << 100 << true;
        QTest::newRow("province typed") << "SIGLAPROVINCIA" << 5 << false;
    }
    void textsStopAtTheColumnLength() {
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(bool, pasted);

        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        controls::DbEdit* edit = editOf(w, column);
        const QString longText = QString("abcdefghij").repeated(30);
        s.key(Qt::Key_F3);
        edit->setFocus();
        if (pasted) {
            QGuiApplication::clipboard()->setText(longText);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, longText);
        }
        QCOMPARE(edit->text(), longText.left(length).toUpper());
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().texts().join('|')));
        QCOMPARE(w->Clienti->state(), State::Browse);
        QCOMPARE(s.scalar("SELECT " + column + " FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = :C",
                          {{"C", w->Clienti->value("CODICE")}})
                     .toString(),
                 longText.left(length).toUpper());

        s.key(Qt::Key_F8);
        const QString criterion = "<>" + longText.left(length);
        QTest::keyClicks(edit, criterion);
        QCOMPARE(edit->text(), criterion.toUpper());
        s.key(Qt::Key_F6);
    }

    // A value longer than its column that reaches the database all the same
    // (put there by the program, not typed) is refused in the user's words.
    void aTooLongValueNamesItsField() {
        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(Qt::Key_F3);
        QVERIFY(w->Clienti->setValue("INDIRIZZO", QString("via ").repeated(40)));
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(),
                 QStringList{"Il campo \"Indirizzo\" può contenere al massimo 100 caratteri."});
        QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Error);
        QCOMPARE(w->Clienti->state(), State::Insert);
        s.key(Qt::Key_F6);
    }

    // The archive keeps each description and position once, whatever the
    // letters' case (rows written by other programs are not in capitals).
    void textsAreUniqueWhateverTheirCase_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::newRow("description") << "DESCRIZIONI"
                                     << "Tappi Antirabbocco";
        QTest::newRow("position") << "POSIZIONI"
                                  << "area scarti";
    }
    void textsAreUniqueWhateverTheirCase() {
        QFETCH(QString, table);
        QFETCH(QString, text);
        Session s;
        try {
            s.exec("INSERT INTO " + table + " (CODICE, DESCRIZIONE) VALUES (500, :T)",
                   {{"T", text}});
            QFAIL("a text already there was stored again");
        } catch (const db::Error& e) {
            QVERIFY2(e.hasCode(db::kUniqueKey), qPrintable(e.text()));
        }
        s.exec("INSERT INTO " + table + " (CODICE, DESCRIZIONE) VALUES (500, :T)",
               {{"T", text + " bis"}});
    }

    void closingWithWorkPending_data() {
        QTest::addColumn<Qt::Key>("start");
        QTest::addColumn<bool>("refused");
        QTest::newRow("editing") << Qt::Key_F2 << true;
        QTest::newRow("inserting") << Qt::Key_F3 << true;
        QTest::newRow("marked for deletion") << Qt::Key_F4 << true;
        QTest::newRow("searching") << Qt::Key_F8 << false;
    }
    void closingWithWorkPending() {
        QFETCH(Qt::Key, start);
        QFETCH(bool, refused);

        Session s;
        QPointer<registries::TfrmClienti> w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(start);
        const State pending = w->Clienti->state();
        QVERIFY(pending != State::Browse);
        QCOMPARE(s.closeWindow(w), !refused);
        QCOMPARE(s.spy().count(kPending), refused ? 1 : 0);
        if (!refused) {
            QVERIFY(!s.child(ChildKind::Clienti));
            QCOMPARE(s.master().pnlAbout->text(), QString());
            QCOMPARE(s.master().pnlHelp->text(), QString());
            return;
        }
        QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Warning);
        QVERIFY(w);
        QCOMPARE(w->Clienti->state(), pending);
        s.key(Qt::Key_F6);
        QVERIFY(s.closeWindow(w));
        QVERIFY(!s.child(ChildKind::Clienti));
    }

    // A program close that one window refuses leaves every other window as
    // it was: asked only, none of them stops following its list, saving or
    // deleting, and the program closes once the refusing window is done.
    void aRefusedProgramCloseLeavesTheOtherWindowsWorking() {
        Session s({"INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                   "VALUES (1, 901, 'AAA FORNITORE DI PROVA')",
                   "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                   "VALUES (1, 902, 'AAB FORNITORE SENZA PARTITE')"});
        auto* clienti = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(Qt::Key_F2);
        QCOMPARE(clienti->Clienti->state(), State::Edit);
        auto* fornitori = s.open<registries::TfrmFornitori>(ChildKind::Fornitori);
        QVERIFY(fornitori);

        QVERIFY(!s.closeProgram());
        QCOMPARE(s.spy().count(kPending), 1);
        QVERIFY(s.master().isVisible());

        s.master().mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(fornitori->parentWidget()));
        fornitori->Griglia->setFocus();
        QCOMPARE(fornitori->Fornitori->value("CODICE").toInt(), 901);
        s.key(Qt::Key_Down);
        QCOMPARE(fornitori->Fornitori->value("CODICE").toInt(), 902);
        fornitori->PageControl1->setCurrentWidget(fornitori->tsDettagli);
        QCOMPARE(editOf(fornitori, "RAGIONESOCIALE")->text(),
                 QStringLiteral("AAB FORNITORE SENZA PARTITE"));

        s.key(Qt::Key_F2);
        controls::DbEdit* phone = editOf(fornitori, "TELEFONO1");
        phone->setFocus();
        QTest::keyClicks(phone, "055 123456");
        s.key(Qt::Key_F5);
        QCOMPARE(fornitori->Fornitori->state(), State::Browse);
        QCOMPARE(s.scalar("SELECT TELEFONO1 FROM FORNITORI WHERE CODICE = 902").toString(),
                 QStringLiteral("055 123456"));

        s.spy().clear();
        s.key(Qt::Key_F4);
        QCOMPARE(fornitori->Fornitori->state(), State::Delete);
        QCOMPARE(fornitori->Fornitori->value("CODICE").toInt(), 902);
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().count(kConfirmDelete), 1);
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM FORNITORI WHERE CODICE = 902").toInt(), 0);
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM FORNITORI WHERE CODICE = 901").toInt(), 1);

        clienti->Clienti->cancel();
        QVERIFY(s.closeProgram());
        QVERIFY(!s.child(ChildKind::Clienti) && !s.child(ChildKind::Fornitori));
    }

    void closeAllAndEndingRespectARefusal() {
        Session s;
        auto* clienti = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(Qt::Key_F2);
        QCOMPARE(clienti->Clienti->state(), State::Edit);
        s.open(ChildKind::Fornitori);
        s.open(ChildKind::Descrizioni);

        s.master().mnuChiudiTutte->trigger();
        flushDeletes();
        QCOMPARE(s.spy().count(kPending), 1);
        QVERIFY(s.child(ChildKind::Clienti));
        QVERIFY(!s.child(ChildKind::Fornitori) && !s.child(ChildKind::Descrizioni));

        QVERIFY(!s.closeProgram());
        QCOMPARE(s.spy().count(kPending), 2);
        QVERIFY(s.child(ChildKind::Clienti));
        QVERIFY(s.master().Conn.isOpen());
        QCOMPARE(clienti->Clienti->state(), State::Edit);

        clienti->Clienti->cancel();
        QVERIFY(s.closeProgram());
        QVERIFY(!s.child(ChildKind::Clienti));
        QCOMPARE(s.spy().count(kPending), 2);
    }

    // A signal from outside ends the program whatever the windows hold: no
    // window is asked, the row being typed is dropped, no layout file is
    // written, the working company and year are kept and the archive closed.
    void aSignalEndsTheProgramWithWorkPending() {
        Session s;
        QSignalSpy closed(&s.master(), &app::TfrmMaster::closed);
        const QString ini = s.folder() + "/Opzioni.INI";
        auto* clienti = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(Qt::Key_F3);
        QTest::keyClicks(clienti->IB_Edit1, "mai salvato");
        auto* aziende = s.open<registries::TfrmAziende>(ChildKind::Aziende);
        aziende->PageControl1->setCurrentWidget(aziende->tsAnni);
        aziende->Anni->insert();
        aziende->Aziende->edit();
        QCOMPARE(clienti->Clienti->state(), State::Insert);
        QVERIFY(!QFile::exists(ini));

        ::raise(SIGTERM);
        QVERIFY(closed.wait());
        flushDeletes();
        QVERIFY(!s.master().isVisible());
        QVERIFY(!s.child(ChildKind::Clienti) && !s.child(ChildKind::Aziende));
        QVERIFY(s.spy().shown().isEmpty());
        QVERIFY(!s.master().Conn.isOpen());
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM CLIENTI WHERE NOMINATIVO = 'MAI SALVATO'").toInt(),
                 0);
        QVERIFY(!QFile::exists(s.folder() + "/Clienti.grd"));
        QVERIFY(!QFile::exists(s.folder() + "/Aziende.grd"));
        const workspace::IniFile saved(ini);
        QCOMPARE(saved.readInt("GENERALI", "AZIENDA", -1), qint64(1));
        QCOMPARE(saved.readInt("GENERALI", "ANNO", -1), qint64(2025));

        // The database engine was not shut down under the program's feet: the
        // archive opens again, here as at the next start.
        db::Connection again;
        again.open(s.archiveParams());
        again.close();
    }

    void searchShowsFiltro() {
        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        const int all = (w->Clienti->fetchAll(), w->Clienti->fetchedCount());
        QVERIFY(!w->lblFiltro->isVisible());
        QVERIFY(w->btnStampa->isEnabled());

        s.key(Qt::Key_F8);
        QCOMPARE(w->Clienti->state(), State::Search);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        QVERIFY(!w->btnStampa->isEnabled());
        QTest::keyClicks(w->IB_Edit1, "bianchi");
        s.key(Qt::Key_F5);
        QCOMPARE(w->Clienti->state(), State::Browse);
        QVERIFY(w->lblFiltro->isVisible());
        QCOMPARE(w->lblFiltro->text(), QStringLiteral("DATI FILTRATI"));
        QVERIFY(w->btnStampa->isEnabled());
        w->Clienti->fetchAll();
        QCOMPARE(w->Clienti->fetchedCount(), 1);
        QCOMPARE(w->Clienti->value("NOMINATIVO").toString(), QStringLiteral("BIANCHI MARIO"));

        // Searching again with every criterion empty lifts the filter.
        s.key(Qt::Key_F8);
        QCOMPARE(w->IB_Edit1->text(), QStringLiteral("BIANCHI"));
        retype(w->IB_Edit1, QString());
        s.key(Qt::Key_F5);
        QVERIFY(!w->lblFiltro->isVisible());
        w->Clienti->fetchAll();
        QCOMPARE(w->Clienti->fetchedCount(), all);
        QVERIFY(s.spy().shown().isEmpty());
    }

    void codeZeroIsNeverListed_data() {
        QTest::addColumn<ChildKind>("kind");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("countSql");
        QTest::newRow("customers, all") << ChildKind::Clienti << QString()
                                        << "SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 1 "
                                           "AND CODICE > 0";
        QTest::newRow("customers, its name searched") << ChildKind::Clienti << "NESSUNO"
                                                      << "SELECT 0 FROM RDB$DATABASE";
        QTest::newRow("customers, any name")
            << ChildKind::Clienti << "<>"
            << "SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE > 0 "
               "AND NOMINATIVO <> ''";
        QTest::newRow("suppliers, all") << ChildKind::Fornitori << QString()
                                        << "SELECT COUNT(*) FROM FORNITORI WHERE C_AZIENDA = 1 "
                                           "AND CODICE > 0";
        QTest::newRow("suppliers, its name searched") << ChildKind::Fornitori << "NESSUNO"
                                                      << "SELECT 0 FROM RDB$DATABASE";
    }
    void codeZeroIsNeverListed() {
        QFETCH(ChildKind, kind);
        QFETCH(QString, criterion);
        QFETCH(QString, countSql);

        Session s;
        // The hidden rows exist: the list leaves them out.
        QVERIFY(
            s.scalar("SELECT COUNT(*) FROM " + tableOf(kind) + " WHERE CODICE = 0").toLongLong() >
            0);
        auto* w = s.open<RegistryWindow>(kind);
        data::Dataset* ds = w->mainDataset();
        if (!criterion.isEmpty()) {
            s.key(Qt::Key_F8);
            QTest::keyClicks(w->IB_Edit1, criterion);
            s.key(Qt::Key_F5);
            QVERIFY(s.spy().shown().isEmpty());
        }
        ds->fetchAll();
        QCOMPARE(qint64(ds->fetchedCount()), s.scalar(countSql).toLongLong());
        const int col = ds->columnIndex("CODICE");
        for (int r = 0; r < ds->fetchedCount(); ++r)
            QVERIFY(ds->value(r, col).toLongLong() > 0);
    }

    void aCompanyWithoutYears() {
        // Customers are reached through the working year, suppliers through
        // the working company.
        Session s({"INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                   "VALUES (2, 50, 'BOTTI E TINI')"},
                  "[GENERALI]\nAZIENDA=2\n");
        QCOMPARE(s.master().statusAnno(), QStringLiteral("Anno:"));
        auto* clienti = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(clienti->Clienti->isEmpty());
        s.key(Qt::Key_F3);
        QCOMPARE(clienti->Clienti->state(), State::Browse);

        auto* fornitori = s.open<registries::TfrmFornitori>(ChildKind::Fornitori);
        fornitori->Fornitori->fetchAll();
        QCOMPARE(qint64(fornitori->Fornitori->fetchedCount()),
                 s.scalar("SELECT COUNT(*) FROM FORNITORI WHERE C_AZIENDA = 2 AND CODICE > 0")
                     .toLongLong());
        QVERIFY(fornitori->Fornitori->locate("CODICE", {50}));
        s.key(Qt::Key_F3);
        QTest::keyClicks(fornitori->IB_Edit1, "cantine unite");
        s.key(Qt::Key_F5);
        QCOMPARE(s.scalar("SELECT C_AZIENDA FROM FORNITORI WHERE RAGIONESOCIALE = 'CANTINE UNITE'")
                     .toLongLong(),
                 qint64(2));
        QVERIFY(s.spy().shown().isEmpty());
    }

    void aListTheArchiveCannotReadIsNotShownEmpty() {
        // The customers' list of data pages is wiped: the program starts, the
        // customers cannot be read.
        auto damage = [](const QString& path) {
            db::ConnectParams p;
            p.database = path;
            qint64 pageSize = 0, page = 0;
            {
                db::Connection c;
                c.open(p);
                db::Transaction t(c);
                pageSize = db::queryAll(t, "SELECT MON$PAGE_SIZE FROM MON$DATABASE")
                               .value(0)
                               .value(0)
                               .toLongLong();
                page = db::queryAll(t, "SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN "
                                       "RDB$RELATIONS R ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                                       "WHERE R.RDB$RELATION_NAME = 'CLIENTI' AND "
                                       "P.RDB$PAGE_TYPE = 4")
                           .value(0)
                           .value(0)
                           .toLongLong();
                t.commit();
            }
            QFile f(path);
            if (f.open(QIODevice::ReadWrite) && f.seek(page * pageSize))
                f.write(QByteArray(int(pageSize), '\0'));
        };
        regtest::Session s({}, {}, damage);
        QVERIFY(s.spy().texts().isEmpty());
        auto* w = s.open<registries::TfrmClienti>(regtest::ChildKind::Clienti);
        QVERIFY(w);
        QCOMPARE(s.spy().texts().size(), 1);
        QVERIFY2(s.spy().texts().first().endsWith(workspace::restoreAdvice()),
                 qPrintable(s.spy().texts().first()));
        QVERIFY(w->mainDataset()->readFailed());
        QCOMPARE(w->Griglia->model()->rowCount(), 0);
        // The grid says so instead of looking like "no customers".
        QImage shot(w->Griglia->viewport()->size(), QImage::Format_RGB32);
        w->Griglia->viewport()->render(&shot);
        bool red = false;
        for (int y = 0; y < shot.height() && !red; ++y)
            for (int x = 0; x < shot.width() && !red; ++x)
                red = shot.pixelColor(x, y) == QColor(160, 0, 0);
        QVERIFY(red);
    }

    void layoutFileRoundTrip() {
        Session s;
        const QString path = s.folder() + "/Clienti.grd";
        const QStringList designed{"NOMINATIVO=WIDTH=236", "INDIRIZZO=WIDTH=135",
                                   "TELEFONO1=WIDTH=98", "NOTEBREVI=WIDTH=50"};
        QVERIFY(!QFile::exists(path));

        // No file: the designed columns; closing the window writes them.
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QCOMPARE(controls::formatGridColumns(w->Griglia->columnList()), designed);
        QVERIFY(s.closeWindow(w));
        QVERIFY(QFile::exists(path));
        QCOMPARE(controls::formatGridColumns(controls::readGridLayout(path).value()), designed);

        // The user's width comes back in the next window.
        w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        w->Griglia->horizontalHeader()->resizeSection(w->Griglia->sectionOf("INDIRIZZO"), 180);
        QVERIFY(s.closeWindow(w));
        w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QCOMPARE(controls::formatGridColumns(w->Griglia->columnList()),
                 (QStringList{"NOMINATIVO=WIDTH=236", "INDIRIZZO=WIDTH=180", "TELEFONO1=WIDTH=98",
                              "NOTEBREVI=WIDTH=50"}));

        // Ending the program with the window open leaves the file alone.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        w->Griglia->horizontalHeader()->resizeSection(w->Griglia->sectionOf("INDIRIZZO"), 200);
        QVERIFY(s.closeProgram());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void damagedLayoutFileGivesTheDesign() {
        Session s;
        QFile f(s.folder() + "/Fornitori.grd");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RAGIONESOCIALE=WIDTH=abc\nNONESISTE=WIDTH=20\n");
        f.close();
        auto* w = s.open<registries::TfrmFornitori>(ChildKind::Fornitori);
        QCOMPARE(w->Griglia->shownColumns(),
                 (QStringList{"RAGIONESOCIALE", "INDIRIZZO", "TELEFONO1", "NOTEBREVI"}));
        QVERIFY(s.spy().shown().isEmpty());
    }

    void enterMovesTheFocus() {
        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        s.key(Qt::Key_F2);
        controls::DbEdit* sigla = editOf(w, "SIGLA");
        controls::DbEdit* indirizzo = editOf(w, "INDIRIZZO");
        w->IB_Edit1->setFocus();
        s.key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), sigla);
        s.key(Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), indirizzo);
        s.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), sigla);
        s.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
        // The edit never saw the key: the row is still being edited.
        QCOMPARE(w->Clienti->state(), State::Edit);
        s.key(Qt::Key_F6);

        // Enter in the incremental search box stays there.
        w->IncSearch->setFocus();
        s.key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->IncSearch);

        // The companies' "Attivo?" is passed by.
        auto* companies = s.open<registries::TfrmAziende>(ChildKind::Aziende);
        companies->PageControl1->setCurrentWidget(companies->tsDettagli);
        editOf(companies, "SIGLA")->setFocus();
        s.key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editOf(companies, "INDIRIZZO"));

        // A compact window leaves Enter to its controls.
        auto* descriptions = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        descriptions->IB_Edit1->setFocus();
        s.key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), descriptions->IB_Edit1);
    }

    // The window previews the keys of its own controls only: another
    // window's keys never pass through it, and Enter still moves the focus.
    void enterIsWatchedOnlyInsideTheWindow() {
        Session s;
        regtest::replaceWindow(ChildKind::Clienti, [](workspace::Workspace& owner) -> QWidget* {
            return new WatchingClienti(owner);
        });
        auto* w = dynamic_cast<WatchingClienti*>(s.open(ChildKind::Clienti));
        QVERIFY(w);
        QLineEdit elsewhere;
        elsewhere.show();
        QTest::keyClicks(&elsewhere, "altrove");
        QTest::keyClick(&elsewhere, Qt::Key_Return);
        QCOMPARE(elsewhere.text(), QStringLiteral("altrove"));
        QCOMPARE(w->outside, 0);

        QApplication::setActiveWindow(&s.master());
        s.key(Qt::Key_F2);
        w->IB_Edit1->setFocus();
        s.key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editOf(w, "SIGLA"));
        s.key(Qt::Key_F6);
    }

    // Closing a window, or ending the program with it open, runs none of its
    // handlers once its own part is gone.
    void noHandlerRunsOnceTheWindowIsGone_data() {
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("window closed") << false;
        QTest::newRow("program ended") << true;
    }
    void noHandlerRunsOnceTheWindowIsGone() {
        QFETCH(bool, programEnds);
        Session s;
        regtest::replaceWindow(ChildKind::Clienti, [](workspace::Workspace& owner) -> QWidget* {
            return new HandlingClienti(owner);
        });
        HandlingClienti::lateCalls = 0;
        HandlingClienti::gone = nullptr;
        auto* w = dynamic_cast<HandlingClienti*>(s.open(ChildKind::Clienti));
        QVERIFY(w);
        s.key(Qt::Key_F2);
        s.key(Qt::Key_F6);
        if (programEnds)
            QVERIFY(s.closeProgram());
        else
            QVERIFY(s.closeWindow(w));
        QVERIFY(HandlingClienti::gone);
        QCOMPARE(HandlingClienti::lateCalls, 0);
    }

    void typingGoesToTheEditNotTheList() {
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        w->IB_Query1->fetchAll();
        const qint64 rows = s.scalar("SELECT COUNT(*) FROM DESCRIZIONI").toLongLong();
        QCOMPARE(QApplication::focusWidget(), w->IB_Grid1);
        s.key(Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);

        // Keys typed into the list do not move it, so the unfinished row is
        // not saved by a move.
        w->IB_Grid1->setFocus();
        QTest::keyClicks(w->IB_Grid1, "olio");
        QCOMPARE(w->IB_Query1->state(), State::Insert);
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM DESCRIZIONI").toLongLong(), rows);
        s.key(Qt::Key_F6);

        // F2 too takes the user to the edit.
        w->IB_Grid1->setFocus();
        s.key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
        s.key(Qt::Key_F6);
        QVERIFY(s.spy().shown().isEmpty());
    }

    void incrementalSearchFollowsTheOrdering() {
        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QTest::keyClicks(w->IncSearch, "gas");
        QCOMPARE(w->IncSearch->text(), QStringLiteral("GAS"));
        QCOMPARE(w->Clienti->value("NOMINATIVO").toString(),
                 QStringLiteral("GASTRONOMIA F.LLI NERI S.N.C."));
    }

    void leavingTheLongNotesSaves() {
        Session s;
        auto* w = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        const QVariant code = w->Clienti->value("CODICE");
        s.key(Qt::Key_F2);
        w->IB_Memo1->setFocus();
        QTest::keyClicks(w->IB_Memo1, "consegna il martedi");
        s.key(Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != w->IB_Memo1);
        QCOMPARE(w->Clienti->state(), State::Browse);
        QCOMPARE(
            s.scalar("SELECT NOTE FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = :C", {{"C", code}})
                .toString(),
            QStringLiteral("consegna il martedi"));

        // Leaving it while browsing does nothing.
        w->IB_Memo1->setFocus();
        w->IB_Edit1->setFocus();
        QCOMPARE(w->Clienti->state(), State::Browse);
        QVERIFY(s.spy().shown().isEmpty());

        // The page going away with the notes is no leaving them: the row
        // stays open until the user saves it.
        s.key(Qt::Key_F2);
        QTest::mouseClick(w->IB_Memo1->viewport(), Qt::LeftButton);
        QTest::keyClicks(w->IB_Memo1, ", anche il giovedi");
        QTabBar* tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(w->PageControl1->currentWidget(), w->tsElenco);
        QCOMPARE(w->Clienti->state(), State::Edit);
        s.key(Qt::Key_F5);
        QCOMPARE(w->Clienti->state(), State::Browse);
        QCOMPARE(
            s.scalar("SELECT NOTE FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = :C", {{"C", code}})
                .toString(),
            QStringLiteral("consegna il martedi, anche il giovedi"));
        QVERIFY(s.spy().shown().isEmpty());
    }

    // A clerk enters one row after another: the name, the long notes last,
    // F5, then F3 for the next. Each row is stored as typed; no blank one.
    void rowsEnteredOneAfterAnother_data() {
        QTest::addColumn<ChildKind>("kind");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("ofCompany"); // the rows' condition beyond their own

        QTest::newRow("customers") << ChildKind::Clienti << "NOMINATIVO"
                                   << "C_AZIENDA = 1 AND CODICE > 0";
        QTest::newRow("suppliers") << ChildKind::Fornitori << "RAGIONESOCIALE"
                                   << "C_AZIENDA = 1 AND CODICE > 0";
        QTest::newRow("companies") << ChildKind::Aziende << "RAGIONESOCIALE"
                                   << "CODICE > 0";
    }
    void rowsEnteredOneAfterAnother() {
        QFETCH(ChildKind, kind);
        QFETCH(QString, nameColumn);
        QFETCH(QString, ofCompany);

        Session s;
        const QString table = tableOf(kind);
        const QString count = "SELECT COUNT(*) FROM " + table + " WHERE " + ofCompany;
        const qint64 before = s.scalar(count).toLongLong();
        auto* w = s.open<RegistryWindow>(kind);
        data::Dataset* ds = w->mainDataset();
        const QStringList names{"primo", "secondo", "terzo"};
        for (const QString& name : names) {
            s.key(Qt::Key_F3);
            QCOMPARE(ds->state(), State::Insert);
            QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
            QTest::keyClicks(QApplication::focusWidget(), name);
            s.key(Qt::Key_Return); // on to the next field, as the clerk does
            QTest::mouseClick(w->IB_Memo1->viewport(), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), w->IB_Memo1);
            QCOMPARE(ds->state(), State::Insert);
            QTest::keyClicks(w->IB_Memo1, "note di " + name);
            s.key(Qt::Key_F5);
            QCOMPARE(ds->state(), State::Browse);
        }
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().texts().join('|')));
        QCOMPARE(s.scalar(count).toLongLong(), before + names.size());
        QCOMPARE(s.scalar(count + " AND (" + nameColumn + " IS NULL OR " + nameColumn + " = '')")
                     .toLongLong(),
                 qint64(0));
        for (const QString& name : names)
            QCOMPARE(s.scalar("SELECT NOTE FROM " + table + " WHERE " + ofCompany + " AND " +
                                  nameColumn + " = :N",
                              {{"N", name.toUpper()}})
                         .toString(),
                     "note di " + name);
    }

    void printButtonAndMenuCallTheHook() {
        Session s;
        regtest::replaceWindow(ChildKind::Clienti, [](workspace::Workspace& owner) -> QWidget* {
            return new RecordingClienti(owner);
        });
        auto* w = dynamic_cast<RecordingClienti*>(s.open(ChildKind::Clienti));
        QVERIFY(w);
        QCOMPARE(w->btnStampa->toolTip(),
                 QStringLiteral("Stampa tutti i record correntemente visualizzati"));
        QCOMPARE(w->mnuStampaTabellare->text(), QStringLiteral("Tabellare"));
        QCOMPARE(w->mnuStampaDettagli->text(), QStringLiteral("Dettagli"));
        w->btnStampa->click();
        w->mnuStampaDettagli->trigger();
        w->mnuStampaTabellare->trigger();
        using registries::PrintShape;
        QCOMPARE(w->asked, (QList<PrintShape>{PrintShape::Tabellare, PrintShape::Dettagli,
                                              PrintShape::Tabellare}));
        s.key(Qt::Key_F2);
        QVERIFY(!w->btnStampa->isEnabled());
        QVERIFY(s.spy().shown().isEmpty());
    }

    void keysTheHintNamesButAWindowLacks() {
        Session s;
        auto* w = s.open<registries::TfrmDescrizioni>(ChildKind::Descrizioni);
        w->IB_Query1->fetchAll();
        const int rows = w->IB_Query1->fetchedCount();
        s.exec("INSERT INTO DESCRIZIONI (CODICE, DESCRIZIONE) VALUES (100, 'AGGIUNTA')");
        s.key(Qt::Key_F8);
        s.key(Qt::Key_F7);
        QCOMPARE(w->IB_Query1->state(), State::Browse);
        w->IB_Query1->fetchAll();
        QCOMPARE(w->IB_Query1->fetchedCount(), rows);

        // A full window reads its list again on F7.
        auto* suppliers = s.open<registries::TfrmFornitori>(ChildKind::Fornitori);
        suppliers->Fornitori->fetchAll();
        const int before = suppliers->Fornitori->fetchedCount();
        s.exec(
            "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) VALUES (1, 100, 'NUOVO')");
        s.key(Qt::Key_F7);
        suppliers->Fornitori->fetchAll();
        QCOMPARE(suppliers->Fornitori->fetchedCount(), before + 1);
        QVERIFY(s.spy().shown().isEmpty());
    }

    void opensEmptyWithoutAnArchive() {
        QTemporaryDir empty;
        workspace::setProgramFolder(empty.path());
        registries::registerWindows();
        controls::MessageSpy spy;
        {
            app::TfrmMaster m;
            m.show();
            QVERIFY(QTest::qWaitForWindowActive(&m));
            const QString noArchive =
                QStringLiteral("Impossibile connettersi all'archivio del programma!!!");
            QCOMPARE(spy.count(noArchive), 1);
            spy.clear();
            m.Outlook->itemButton(0, "Clienti")->click();
            auto* w = qobject_cast<registries::TfrmClienti*>(m.child(QStringLiteral("Clienti")));
            QVERIFY(w);
            // The window asks for the archive once more, then says why its
            // list cannot open, and is there, empty.
            QCOMPARE(spy.shown().size(), 2);
            QCOMPARE(spy.texts().first(), noArchive);
            QCOMPARE(spy.shown().last().icon, controls::MessageIcon::Error);
            QVERIFY(!w->Clienti->isOpen());
            QVERIFY(!w->btnStampa->isEnabled());
            QVERIFY(!w->ActionList1->insertAction()->isEnabled());
            QVERIFY(m.close());
        }
    }

    void panelsBelongToTheActiveWindow() {
        Session s;
        auto* clienti = s.open<RegistryWindow>(ChildKind::Clienti);
        auto* fornitori = s.open<RegistryWindow>(ChildKind::Fornitori);
        QCOMPARE(s.master().pnlAbout->text(), QStringLiteral("Archivio Fornitori"));
        QCOMPARE(s.master().pnlHelp->text(), registries::shortKeyHint());
        s.master().mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(clienti->parentWidget()));
        QCOMPARE(s.master().pnlAbout->text(), QStringLiteral("Archivio Clienti"));
        QCOMPARE(s.master().pnlHelp->text(), registries::longKeyHint());

        // Closing a window that is not shown there leaves the panels alone;
        // closing the one shown clears them.
        QVERIFY(s.closeWindow(fornitori));
        QCOMPARE(s.master().pnlAbout->text(), QStringLiteral("Archivio Clienti"));
        QVERIFY(s.closeWindow(clienti));
        QCOMPARE(s.master().pnlAbout->text(), QString());
        QCOMPARE(s.master().pnlHelp->text(), QString());
    }
};

QTEST_MAIN(TestRegistryWindows)
#include "tst_registry_windows.moc"
