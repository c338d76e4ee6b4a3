// The quick archive pickers of the lot window's side panel, driven as a user
// drives them on the demo archive (working year 2024 of the first company):
// what each kind lists, copying a row into the lot being typed, adding an
// entry with one question; and the side panel's folding headers.

#include "Session.h"

#include "controls/DataSource.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/FormSlider.h"
#include "controls/IncSearch.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "lookups/Archivio.h"
#include "lots/Lots.h"
#include "lots/Partite.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <functional>

using controls::FormSlider;
using lookups::TfrmArchivio;
using lots::TfrmPartite;
using regtest::ChildKind;
using regtest::Session;
using State = data::Dataset::State;

namespace {

const QStringList kYear = {"INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)"};
const QByteArray kIni = "[GENERALI]\nAZIENDA=1\nANNO=2024\n";

TfrmArchivio* picker(TfrmPartite* w, const QString& kind) {
    for (int i = 0; i < w->FormSlider->count(); ++i)
        if (auto* p = qobject_cast<TfrmArchivio*>(w->FormSlider->form(i)); p && p->kind() == kind)
            return p;
    return nullptr;
}

// The values of a column over every row of the picker's list, in order.
QStringList listed(TfrmArchivio* p, const QString& column) {
    data::Dataset* ds = p->list();
    ds->fetchAll();
    QStringList out;
    for (int r = 0; r < ds->fetchedCount(); ++r)
        out << data::formatValue(ds->value(r, ds->columnIndex(column)));
    return out;
}

// Opens the picker's header as the user does, unless it is open.
void unfold(TfrmPartite* w, TfrmArchivio* p) {
    if (!w->FormSlider->isOpen(p))
        QTest::mouseClick(w->FormSlider->headerOf(p), Qt::LeftButton);
    QVERIFY(w->FormSlider->isOpen(p));
}

// Double-clicks the row of the picker's list whose CODICE is `code`.
void doubleClickCode(TfrmPartite* w, TfrmArchivio* p, int code) {
    unfold(w, p);
    const int row = int(listed(p, "CODICE").indexOf(QString::number(code)));
    QVERIFY(row >= 0);
    const QModelIndex index = p->Griglia->model()->index(row, 0);
    p->Griglia->scrollTo(index);
    const QPoint at = p->Griglia->visualRect(index).center();
    QTest::mouseClick(p->Griglia->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(p->Griglia->viewport(), Qt::LeftButton, {}, at);
}

controls::DbEdit* panelEdit(TfrmPartite* w, const QString& column) {
    for (auto* e : w->pnlOperazioni->currentWidget()->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

// Answers the one-line question that "&Nuovo" asks: `answer` typed and OK,
// or Cancel when `answer` is null. The caption and prompt seen are kept.
void answerQuestion(QObject* context, const QString& answer, QString* caption, QString* prompt,
                    int* fieldWidth = nullptr) {
    QTimer::singleShot(0, context, [=] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *caption = dialog->windowTitle();
        *prompt = dialog->labelText();
        if (fieldWidth)
            if (const auto* field = dialog->findChild<QLineEdit*>())
                *fieldWidth = field->width();
        if (answer.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(answer);
        dialog->accept();
    });
}

QImage picture(const QIcon& icon) {
    return icon.pixmap(16).toImage();
}

} // namespace

class TestArchivio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
    }

    // The lot window fills its side panel when first shown: four pickers in
    // order, each under a header showing its caption, each with its lines.
    void kinds_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("mapping");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("ordering");
        // CODICE over the list: only the working company's active ones,
        // never row 0, in the list's order.
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("CLI") << 0 << "CLI"
                             << " Clienti"
                             << QStringList{"C_CLIENTE=CODICE", "DES_CLIENTE=NOMINATIVO"}
                             << QStringList{"SIGLA", "NOMINATIVO", "COMUNE", "NOTEBREVI"}
                             << "NOMINATIVO" << QStringList{"4", "5", "8", "2", "7", "1", "3"};
        QTest::newRow("DESCR") << 1 << "DESCR"
                               << " Descrizioni Partite" << QStringList{"DESCRIZIONE=DESCRIZIONE"}
                               << QStringList{"DESCRIZIONE"} << "DESCRIZIONE"
                               << QStringList{"6", "4", "5", "2", "1", "3", "7"};
        QTest::newRow("FOR") << 2 << "FOR"
                             << " Fornitori"
                             << QStringList{"C_FORNITORE=CODICE", "DES_FORNITORE=RAGIONESOCIALE"}
                             << QStringList{"SIGLA", "RAGIONESOCIALE", "COMUNE", "NOTEBREVI"}
                             << "RAGIONESOCIALE" << QStringList{"5", "1", "3", "2"};
        QTest::newRow("POS") << 3 << "POS"
                             << " Posizioni Partite" << QStringList{"POSIZIONE=DESCRIZIONE"}
                             << QStringList{"DESCRIZIONE"} << "DESCRIZIONE"
                             << QStringList{"6", "5", "1", "4", "2", "3"};
    }
    void kinds() {
        QFETCH(int, position);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, mapping);
        QFETCH(QStringList, columns);
        QFETCH(QString, ordering);
        QFETCH(QStringList, codes);

        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        QCOMPARE(w->FormSlider->count(), 4);
        QVERIFY(w->FormSlider->pictures());
        auto* p = qobject_cast<TfrmArchivio*>(w->FormSlider->form(position));
        QVERIFY(p);
        QCOMPARE(p->kind(), kind);
        QCOMPARE(p->windowTitle(), caption);
        QCOMPARE(w->FormSlider->header(position)->text(), caption);
        QCOMPARE(p->mapping(), mapping);
        QVERIFY(!w->FormSlider->isOpen(p));
        // Folded shut, it has read nothing; opened, it reads its list.
        QVERIFY(!p->list()->isOpen());
        unfold(w, p);
        QVERIFY(p->list()->isOpen());
        QVERIFY(p->list()->isReadOnly());
        QCOMPARE(p->Griglia->shownColumns(), columns);
        QCOMPARE(p->list()->orderingColumn(), ordering);
        QVERIFY(!p->list()->orderingDescending());
        QCOMPARE(listed(p, "CODICE"), codes);

        // The search box finds by the ordering column's prefix.
        const QString last = listed(p, ordering).constLast();
        p->IncSrch->setFocus();
        QTest::keyClicks(p->IncSrch, last.toLower());
        QCOMPARE(p->list()->text(ordering), last);
    }

    // A kind the picker does not know: no caption, the descriptions shown.
    void unknownKind() {
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        auto* p = w->FormSlider->addForm<TfrmArchivio>();
        p->setWorkspace(*s.master().Work);
        p->Imposta(w, "XYZ", {"DESCRIZIONE=DESCRIZIONE"});
        QCOMPARE(p->windowTitle(), QString());
        QCOMPARE(w->FormSlider->headerOf(p)->text(), QString());
        QCOMPARE(p->list(), p->Descrizioni);
        unfold(w, p);
        QVERIFY(p->list()->isOpen());
    }

    // A double-click or Enter copies the row into the lot only while the
    // lot is being typed: never in browsing, never as a search criterion.
    void copiesOnlyIntoALotBeingTyped_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("how"); // "click", or Enter in "search" or "list"
        QTest::addColumn<bool>("copied");
        QTest::newRow("insert, double-click") << State::Insert << "click" << true;
        QTest::newRow("insert, Enter in the search box") << State::Insert << "search" << true;
        QTest::newRow("insert, Enter in the list") << State::Insert << "list" << true;
        QTest::newRow("edit, double-click") << State::Edit << "click" << true;
        QTest::newRow("browse, double-click") << State::Browse << "click" << false;
        QTest::newRow("browse, Enter") << State::Browse << "search" << false;
        QTest::newRow("search, double-click") << State::Search << "click" << false;
        // Typed, found nothing: the row the list stands on is not copied.
        QTest::newRow("insert, Enter on a text that finds nothing")
            << State::Insert << "unfound" << false;
    }
    void copiesOnlyIntoALotBeingTyped() {
        QFETCH(State, state);
        QFETCH(QString, how);
        QFETCH(bool, copied);

        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* lot = w->Partite;
        if (state == State::Insert)
            QVERIFY(lot->insert());
        else if (state == State::Edit) {
            QVERIFY(lot->insert());
            QVERIFY(lot->setText("LOTTO", "X-1"));
            QVERIFY(lot->post());
            QVERIFY(lot->edit());
        } else if (state == State::Search)
            QVERIFY(lot->search());
        QCOMPARE(lot->state(), state);
        const QVariant before = lot->value("C_CLIENTE");
        const QVariant nameBefore = lot->value("DES_CLIENTE");

        TfrmArchivio* p = picker(w, "CLI");
        QVERIFY(p);
        if (how != "click") {
            unfold(w, p);
            QVERIFY(p->list()->locate("CODICE", {5}));
            QWidget* target = how == "list" ? static_cast<QWidget*>(p->Griglia) : p->IncSrch;
            target->setFocus();
            if (how == "unfound")
                p->IncSrch->setText("ZZZ NESSUNO COSÌ");
            QTest::keyClick(target, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), p->IncSrch);
        } else {
            doubleClickCode(w, p, 5);
        }
        QCOMPARE(p->list()->value("CODICE").toInt(), 5);

        QCOMPARE(lot->state(), state);
        if (copied) {
            QCOMPARE(lot->value("C_CLIENTE").toInt(), 5);
            QCOMPARE(lot->value("DES_CLIENTE").toString(), "BIANCHI MARIO");
        } else {
            QCOMPARE(lot->value("C_CLIENTE"), before);
            QCOMPARE(lot->value("DES_CLIENTE"), nameBefore);
        }
        if (state == State::Search) {
            QVERIFY(lot->criterion("C_CLIENTE").isEmpty());
            QVERIFY(lot->criterion("DES_CLIENTE").isEmpty());
        }
        QVERIFY(s.spy().shown().isEmpty());
    }

    // A product's barcode scanned into the descriptions' search box, as a
    // scanner types it (symbology identifier, Ctrl+] for GS), finds the
    // description of its GTIN, and Enter copies it into the lot being typed.
    // A GTIN no description carries copies nothing.
    void scannedProductFindsItsDescription_data() {
        QTest::addColumn<QStringList>("keys");    // "" between two parts: a GS
        QTest::addColumn<QString>("description"); // empty: nothing copied
        QTest::newRow("GS1 label, GTIN-14")
            << QStringList{"]d2010805123410001310RS-2025/118", "", "17270430"}
            << "OLIO EXTRAVERGINE DI OLIVA IN BOTTIGLIA 0,75 L";
        QTest::newRow("the product's EAN-13")
            << QStringList{"]E08051234100020"} << "OLIO EXTRAVERGINE DI OLIVA";
        QTest::newRow("typed with parentheses")
            << QStringList{"(01)08051234100020(10)X1"} << "OLIO EXTRAVERGINE DI OLIVA";
        QTest::newRow("no description has it") << QStringList{"(01)08051234100037(10)X1"} << "";
    }
    void scannedProductFindsItsDescription() {
        QFETCH(QStringList, keys);
        QFETCH(QString, description);
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        QVERIFY(w->Partite->insert());
        TfrmArchivio* p = picker(w, "DESCR");
        unfold(w, p);
        p->IncSrch->setFocus();
        for (const QString& part : keys) {
            if (part.isEmpty())
                QTest::keyClick(p->IncSrch, Qt::Key_BracketRight, Qt::ControlModifier);
            QTest::keyClicks(p->IncSrch, part);
        }
        QTest::keyClick(p->IncSrch, Qt::Key_Return);
        QCOMPARE(w->Partite->state(), State::Insert);
        if (description.isEmpty())
            QVERIFY(w->Partite->value("DESCRIZIONE").isNull());
        else
            QCOMPARE(w->Partite->text("DESCRIZIONE"), description);
        QVERIFY(s.spy().shown().isEmpty());
    }

    // Keys typed on the list go on with the search; the arrows bring the
    // focus from the search box to the list.
    void keysGoToTheSearchBox() {
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        TfrmArchivio* p = picker(w, "FOR");
        unfold(w, p);
        p->IncSrch->setFocus();
        QTest::keyClick(p->IncSrch, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), p->Griglia);
        QCOMPARE(p->Griglia->currentIndex().column(), 0);
        QTest::keyClicks(p->Griglia, "ve");
        QCOMPARE(QApplication::focusWidget(), p->IncSrch);
        QCOMPARE(p->IncSrch->text(), "ve");
        QCOMPARE(p->list()->text("RAGIONESOCIALE"), "VETRERIA SENESE S.R.L.");
    }

    // "&Nuovo": the question of the kind, the answer's plain letters in
    // capitals and anything else as typed (a quote included), the entry
    // stored with the working company and active, the list standing on it.
    void quickInsert_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("description with a quote") << "DESCR"
                                                  << "L'ORTO"
                                                  << "Inserimento nuova descrizione"
                                                  << "Descrizione"
                                                  << "DESCRIZIONI"
                                                  << "DESCRIZIONE"
                                                  << "L'ORTO";
        QTest::newRow("position in lower case") << "POS"
                                                << "olio è"
                                                << "Inserimento nuova posizione"
                                                << "Posizione"
                                                << "POSIZIONI"
                                                << "DESCRIZIONE"
                                                << "OLIO è";
        QTest::newRow("customer") << "CLI"
                                  << "l'orto di zoè'); --"
                                  << "Inserimento nuovo cliente"
                                  << "Nominativo"
                                  << "CLIENTI"
                                  << "NOMINATIVO"
                                  << "L'ORTO DI ZOè'); --";
        QTest::newRow("supplier") << "FOR"
                                  << "olio"
                                  << "Inserimento nuovo fornitore"
                                  << "Ragione Sociale"
                                  << "FORNITORI"
                                  << "RAGIONESOCIALE"
                                  << "OLIO";
    }
    void quickInsert() {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);

        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        TfrmArchivio* p = picker(w, kind);
        unfold(w, p);
        QCOMPARE(p->btnNuovo->text(), "&Nuovo");
        const int rowsBefore = s.scalar("SELECT COUNT(*) FROM " + table).toInt();

        QString seenCaption;
        QString seenPrompt;
        int fieldWidth = 0;
        answerQuestion(this, answer, &seenCaption, &seenPrompt, &fieldWidth);
        QTest::mouseClick(p->btnNuovo, Qt::LeftButton);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenPrompt, prompt);
        // Room to read a long name while typing it.
        QVERIFY2(fieldWidth >= 400, qPrintable(QString::number(fieldWidth)));
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().texts().join('\n')));

        QCOMPARE(s.scalar("SELECT COUNT(*) FROM " + table).toInt(), rowsBefore + 1);
        // The list stands on the new entry, as stored (exactly: the
        // archive's comparisons ignore case).
        const QVariant code = p->list()->value("CODICE");
        QVERIFY(code.toLongLong() > 0);
        QCOMPARE(p->list()->value(column).toString(), stored);
        const QString where = " FROM " + table + " WHERE CODICE = :C" +
                              (kind == "CLI" || kind == "FOR" ? " AND C_AZIENDA = 1" : "");
        QCOMPARE(s.scalar("SELECT " + column + where, {{"C", code}}).toString(), stored);
        if (kind == "CLI" || kind == "FOR")
            QCOMPARE(s.scalar("SELECT ATTIVO" + where, {{"C", code}}).toString(), "S");
    }

    // In the narrow panel a name ends where the panel does, not past its
    // edge; a name longer than that shows whole as the cell's tooltip.
    void namesReadableInThePanel_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::newRow("CLI") << "CLI"
                             << "NOMINATIVO";
        QTest::newRow("FOR") << "FOR"
                             << "RAGIONESOCIALE";
    }
    void namesReadableInThePanel() {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        TfrmArchivio* p = picker(w, kind);
        unfold(w, p);
        QApplication::processEvents();
        controls::DbGrid* grid = p->Griglia;
        const int section = grid->sectionOf(column);
        QVERIFY(section >= 0);
        QHeaderView* header = grid->horizontalHeader();
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        QVERIFY2(right <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(grid->viewport()->width())));
        QVERIFY(header->sectionSize(section) >= 80);

        const QStringList names = listed(p, column);
        int cut = 0;
        for (int row = 0; row < names.size(); ++row) {
            const QModelIndex index = grid->model()->index(row, section);
            grid->scrollTo(index);
            const QRect cell = grid->visualRect(index);
            if (grid->fontMetrics().horizontalAdvance(names[row]) <= cell.width() - 6)
                continue;
            ++cut;
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            grid->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(grid->viewport(), &help);
            QCOMPARE(QToolTip::text(), names[row]);
            QToolTip::hideText();
        }
        if (kind == "CLI")
            QVERIFY(cut > 0); // the demo has names longer than the panel
    }

    // Cancelled, nothing is stored; refused (a description already there),
    // the error is said and nothing is stored; the list stays usable.
    void quickInsertCancelledOrRefused_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("error");
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("already there") << "tappi antirabbocco" << true;
    }
    void quickInsertCancelledOrRefused() {
        QFETCH(QString, answer);
        QFETCH(bool, error);
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        TfrmArchivio* p = picker(w, "DESCR");
        unfold(w, p);
        const int rowsBefore = s.scalar("SELECT COUNT(*) FROM DESCRIZIONI").toInt();
        QString caption;
        QString prompt;
        answerQuestion(this, answer, &caption, &prompt);
        QTest::mouseClick(p->btnNuovo, Qt::LeftButton);
        QCOMPARE(caption, "Inserimento nuova descrizione");
        if (error) {
            QCOMPARE(s.spy().shown().size(), 1);
            QCOMPARE(s.spy().shown().first().text, "Errore nell'inserimento");
            QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Error);
            QCOMPARE(s.spy().shown().first().buttons, controls::MessageButtons::Ok);
        } else {
            QVERIFY(s.spy().shown().isEmpty());
        }
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM DESCRIZIONI").toInt(), rowsBefore);
        QVERIFY(p->list()->isOpen());
        QCOMPARE(listed(p, "CODICE").size(), rowsBefore);
    }

    // A user records a purchase from the lot window, picking its supplier,
    // description and position from the side panel.
    void userRecordsAPurchaseWithThePanel() {
        Session s(kYear, kIni);
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* lot = w->Partite;
        s.key(Qt::Key_F3);
        QCOMPARE(lot->state(), State::Insert);
        QCOMPARE(w->pnlOperazioni->currentWidget(), w->pnlAcquisto);
        QTest::keyClicks(panelEdit(w, "LOTTO"), "ACQ-501");

        doubleClickCode(w, picker(w, "FOR"), 2);
        doubleClickCode(w, picker(w, "DESCR"), 1);
        QCOMPARE(lot->state(), State::Insert);
        QCOMPARE(panelEdit(w, "DES_FORNITORE")->text(), "VETRERIA SENESE S.R.L.");
        QCOMPARE(panelEdit(w, "DESCRIZIONE")->text(), "OLIVE DA OLIO CULTIVAR LECCINO");

        controls::DbEdit* quantity = panelEdit(w, "QUANTITA");
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, "310,5");
        // The position picked last, and F5 pressed on its list.
        doubleClickCode(w, picker(w, "POS"), 1);
        QVERIFY(picker(w, "POS")->isAncestorOf(QApplication::focusWidget()));
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().texts().join('\n')));
        QCOMPARE(lot->state(), State::Browse);

        const QVariant code = lot->value("CODICE");
        const auto stored = [&](const char* column) {
            return s.scalar(QStringLiteral("SELECT %1 FROM PARTITE WHERE C_AZIENDA = 1 AND "
                                           "ANNO = 2024 AND CODICE = :C")
                                .arg(QLatin1String(column)),
                            {{"C", code}});
        };
        QCOMPARE(stored("LOTTO").toString(), "ACQ-501");
        QCOMPARE(stored("OPERAZIONE").toString(), "01");
        QCOMPARE(stored("C_FORNITORE").toInt(), 2);
        QCOMPARE(stored("DES_FORNITORE").toString(), "VETRERIA SENESE S.R.L.");
        QCOMPARE(stored("DESCRIZIONE").toString(), "OLIVE DA OLIO CULTIVAR LECCINO");
        QCOMPARE(stored("POSIZIONE").toString(), "MAGAZZINO OLIVE");
        QCOMPARE(stored("C_CLIENTE").toInt(), 0);
        QCOMPARE(stored("CAST(QUANTITA AS VARCHAR(20))").toString().toDouble(), 310.5);
    }

    // The side panel on its own: headers stacked, a form folded open under
    // its header and scrolled to the top, the width following the panel
    // and its scroll bar, the folder pictures.
    void sliderFoldsAndRestacks() {
        QWidget window;
        window.resize(400, 300);
        auto* slider = new FormSlider(&window);
        slider->setGeometry(0, 0, 185, 300);
        QList<QWidget*> forms;
        for (int i = 0; i < 4; ++i) {
            auto* form = slider->addForm<QWidget>();
            QCOMPARE(form->parentWidget()->parentWidget(), slider->viewport());
            form->setWindowTitle(QStringLiteral(" Form %1").arg(i));
            forms << form;
        }
        // Made 640 × 480, a plain widget docks 456 high: make them smaller.
        QCOMPARE(forms[0]->height(), 480 - 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(slider->header(0)->text(), QString());
        slider->updateCaption(forms[0]);
        QCOMPARE(slider->header(0)->text(), " Form 0");
        QVERIFY(slider->header(0)->font().bold());
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(slider->header(i)->geometry(), QRect(1, 20 * i, 179, 20));
            QVERIFY(!forms[i]->isVisible());
        }

        // Opening the last: it hangs under its header; everything fits.
        QTest::mouseClick(slider->header(3), Qt::LeftButton);
        QVERIFY(slider->isOpen(forms[3]));
        QVERIFY(forms[3]->isVisible());
        QCOMPARE(forms[3]->geometry(), QRect(1, 80, 163, 456));
        QCOMPARE(slider->verticalScrollBar()->isVisible(), true);
        QCOMPARE(slider->itemWidth(), 185 - 22);
        QCOMPARE(slider->header(0)->width(), 163);

        // Opening the second: the third and fourth move down, and its
        // header comes to the top of the panel.
        QTest::mouseClick(slider->header(1), Qt::LeftButton);
        QCOMPARE(slider->header(0)->geometry(), QRect(1, 0, 163, 20));
        QCOMPARE(slider->header(1)->geometry(), QRect(1, 20, 163, 20));
        QCOMPARE(forms[1]->geometry(), QRect(1, 40, 163, 456));
        QCOMPARE(slider->header(2)->geometry(), QRect(1, 496, 163, 20));
        QCOMPARE(slider->header(3)->geometry(), QRect(1, 516, 163, 20));
        QCOMPARE(forms[3]->geometry(), QRect(1, 536, 163, 456));
        QCOMPARE(slider->header(1)->mapTo(slider->viewport(), QPoint()).y(), 0);

        // Folding both shut: back to the top, no scroll bar, full width.
        QTest::mouseClick(slider->header(1), Qt::LeftButton);
        QCOMPARE(slider->verticalScrollBar()->value(), 0);
        QTest::mouseClick(slider->header(3), Qt::LeftButton);
        QVERIFY(!forms[1]->isVisible());
        QVERIFY(!forms[3]->isVisible());
        QCOMPARE(slider->header(3)->geometry(), QRect(1, 60, 179, 20));
        QVERIFY(!slider->verticalScrollBar()->isVisible());

        // The width follows the panel.
        slider->setFixedWidth(250);
        QCOMPARE(slider->header(2)->width(), 244);

        // Pictures: an open folder on a form folded shut, a closed one on an
        // open form; switched off, none.
        const QImage openFolder = picture(slider->style()->standardIcon(QStyle::SP_DirOpenIcon));
        const QImage closedFolder =
            picture(slider->style()->standardIcon(QStyle::SP_DirClosedIcon));
        QVERIFY(openFolder != closedFolder);
        QVERIFY(slider->header(0)->icon().isNull());
        slider->setPictures(true);
        QCOMPARE(picture(slider->header(0)->icon()), openFolder);
        QTest::mouseClick(slider->header(0), Qt::LeftButton);
        QCOMPARE(picture(slider->header(0)->icon()), closedFolder);
        QCOMPARE(picture(slider->header(1)->icon()), openFolder);
        slider->setPictures(false);
        QVERIFY(slider->header(0)->icon().isNull());
        QCOMPARE(FormSlider::of(forms[2]), slider);
        QCOMPARE(FormSlider::of(&window), nullptr);
    }
};

QTEST_MAIN(TestArchivio)
#include "tst_archivio.moc"
