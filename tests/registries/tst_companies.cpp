// The companies window: its years, the two panels that wait for each other,
// and the main window's working company and year read again after a save.

#include "Session.h"

#include "app/SelezioneAziendaAnno.h"
#include "workspace/Settings.h"
#include "controls/DataActions.h"
#include "controls/DbCheckBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/DbMemo.h"
#include "registries/Aziende.h"
#include "registries/Clienti.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace regtest;
using regtest::ChildKind;
using registries::TfrmAziende;
using State = data::Dataset::State;

namespace {

// The stored name of company 1, which the settings file in savingRefreshesTheWorkingLists makes
// the working company.
const QString kColle = QStringLiteral("AZIENDA AGRICOLA COLLE DEGLI ULIVI S.S.");

// Searches all descendants and returns the first edit bound to the column, or nullptr when none
// is.
controls::DbEdit* editOf(QWidget* parent, const QString& column) {
    for (auto* e : parent->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

// Ctrl+A and Backspace empty the edit through its own key handling, so the new text replaces the
// old value instead of being appended to it.
void retype(controls::DbEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The years of the main window's working company, in order.
QList<qint64> workingYears(app::TfrmMaster& m) {
    QList<qint64> years;
    // fetchAll first, so fetchedCount covers every row rather than only those read so far.
    m.Anni->fetchAll();
    const int col = m.Anni->columnIndex("ANNO");
    for (int r = 0; r < m.Anni->fetchedCount(); ++r)
        years.append(m.Anni->value(r, col).toLongLong());
    return years;
}

void activate(Session& s, QWidget* window) {
    // The MDI area activates frames, and a child window's frame is its parent widget.
    s.master().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
}

} // namespace

class TestCompanies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testdb::initEngine(); }
    // Clears the folder so nothing after the tests still points at the last session's throwaway
    // archive.
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    void pagesAndANewCompany() {
        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QCOMPARE(w->PageControl1->count(), 3);
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("&Elenco"));
        QCOMPARE(w->PageControl1->tabText(1), QStringLiteral("&Dettagli"));
        QCOMPARE(w->PageControl1->tabText(2), QStringLiteral("Varie"));
        QCOMPARE(w->PageControl1->widget(2), w->tsAnni);
        QCOMPARE(w->GrigliaAnni->shownColumns(), QStringList{"ANNO"});
        QCOMPARE(w->GrigliaAnni->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Anno"));
        // The years of the company shown.
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        // The main window's working company starts as company 1, with the two years of the demo
        // archive.
        QCOMPARE(workingYears(s.master()), (QList<qint64>{2025, 2026}));
        w->Anni->fetchAll();
        QCOMPARE(w->Anni->fetchedCount(), 2);

        // F3 starts an insert: focus goes to the name, both check boxes are on and the barcode
        // generator starts at 1.
        s.key(Qt::Key_F3);
        QCOMPARE(w->Aziende->state(), State::Insert);
        QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
        auto boxes = w->findChildren<controls::DbCheckBox*>();
        QCOMPARE(boxes.size(), 2);
        for (controls::DbCheckBox* box : boxes)
            QVERIFY2(box->isChecked(), qPrintable(box->text()));
        QCOMPARE(editOf(w, "GENERATORECODBARRE")->text(), QStringLiteral("1"));
        // A new company has no years yet.
        QCOMPARE(w->Anni->fetchedCount(), 0);
        QTest::keyClicks(w->IB_Edit1, "frantoio nuovo");
        s.key(Qt::Key_F5);
        QCOMPARE(w->Aziende->state(), State::Browse);
        QVERIFY(s.spy().shown().isEmpty());
        // The lower-case name typed is expected back in capitals.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM AZIENDE WHERE RAGIONESOCIALE = 'FRANTOIO NUOVO'")
                     .toLongLong(),
                 qint64(1));
    }

    void yearsHaveTheirOwnKeys() {
        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QVERIFY(w->Aziende->locate("CODICE", {2})); // no years yet
        w->PageControl1->setCurrentWidget(w->tsAnni);
        // The years use the company's keys with Shift held: F3 inserts, F2 edits, F4 marks for
        // deletion, F6 cancels and F5 confirms.
        s.key(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Insert);
        QCOMPARE(w->Aziende->state(), State::Browse);
        // The page stays: only the companies bring the details forward.
        QCOMPARE(w->PageControl1->currentWidget(), w->tsAnni);
        QTest::keyClicks(editOf(w->pnlAnni, "ANNO"), "2026");
        w->IB_Memo2->setFocus();
        QTest::keyClicks(w->IB_Memo2, "prima campagna");
        // Leaving the years' memo saves the year.
        editOf(w->pnlAnni, "ANNO")->setFocus();
        QCOMPARE(w->Anni->state(), State::Browse);
        QVERIFY(s.spy().shown().isEmpty());
        QCOMPARE(s.scalar("SELECT NOTE FROM ANNI WHERE C_AZIENDA = 2 AND ANNO = 2026").toString(),
                 QStringLiteral("prima campagna"));
        // A new year gets INCREMENTALEFATTURE 1 without anything being typed for it.
        QCOMPARE(s.scalar("SELECT INCREMENTALEFATTURE FROM ANNI WHERE C_AZIENDA = 2 AND "
                          "ANNO = 2026")
                     .toLongLong(),
                 qint64(1));

        // Shift+F2 and Shift+F5 change it; Shift+F4 and Shift+F5 delete it.
        s.key(Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Edit);
        retype(editOf(w->pnlAnni, "ANNO"), "2027");
        s.key(Qt::Key_F5, Qt::ShiftModifier);
        // MAX being 2027 shows the year's key was changed in place rather than a second row added.
        QCOMPARE(s.scalar("SELECT MAX(ANNO) FROM ANNI WHERE C_AZIENDA = 2").toLongLong(),
                 qint64(2027));
        s.key(Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Delete);
        s.key(Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Browse);
        s.key(Qt::Key_F4, Qt::ShiftModifier);
        s.key(Qt::Key_F5, Qt::ShiftModifier);
        // Only one confirmation is shown in all: the first Shift+F4 was cancelled with Shift+F6
        // before any confirming key.
        QCOMPARE(s.spy().texts(), QStringList{kConfirmDelete});
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM ANNI WHERE C_AZIENDA = 2").toLongLong(), qint64(0));
    }

    void panelsWaitForEachOther() {
        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QVERIFY(w->pnlMaster->isEnabled() && w->pnlAnni->isEnabled());

        // A company being edited, searched or deleted holds the years back.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F8, Qt::Key_F4}) {
            s.key(k);
            QVERIFY(w->Aziende->state() != State::Browse);
            QVERIFY(!w->pnlAnni->isEnabled());
            QVERIFY(w->pnlMaster->isEnabled());
            s.key(Qt::Key_F3, Qt::ShiftModifier);
            QCOMPARE(w->Anni->state(), State::Browse);
            s.key(Qt::Key_F6);
            QVERIFY(w->pnlAnni->isEnabled());
        }

        // A year being typed holds back the company bar and list, and the
        // keys that would put another company under it.
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        s.key(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Insert);
        QVERIFY(!w->pnlMaster->isEnabled());
        QVERIFY(!w->Griglia->isEnabled());
        QVERIFY(w->pnlAnni->isEnabled());
        QTest::keyClicks(editOf(w->pnlAnni, "ANNO"), "2031");
        // Each of these keys is ignored while the year is being inserted: the company stays in
        // Browse and the typed year keeps its value.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F8, Qt::Key_F7}) {
            s.key(k);
            QCOMPARE(w->Aziende->state(), State::Browse);
            QCOMPARE(w->Anni->state(), State::Insert);
        }
        QCOMPARE(editOf(w->pnlAnni, "ANNO")->text(), QStringLiteral("2031"));

        // Editing the company itself is still possible: then both are open,
        // and closing warns once for each.
        s.key(Qt::Key_F2);
        QCOMPARE(w->Aziende->state(), State::Edit);
        // Both datasets are pending, so this close shows kPending twice.
        QVERIFY(!s.closeWindow(w));
        QCOMPARE(s.spy().count(kPending), 2);
        s.key(Qt::Key_F6);
        // After F6 only the year is pending: one more warning takes the count from 2 to 3.
        QVERIFY(!s.closeWindow(w));
        QCOMPARE(s.spy().count(kPending), 3);
        s.key(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(w->Anni->state(), State::Browse);
        QVERIFY(w->pnlMaster->isEnabled() && w->Griglia->isEnabled());
        QCOMPARE(
            s.scalar("SELECT COUNT(*) FROM ANNI WHERE C_AZIENDA = 1 AND ANNO = 2031").toLongLong(),
            qint64(1));
        // With both back in Browse the window now closes and is destroyed.
        QVERIFY(s.closeWindow(w));
    }

    // One F2 on the page "Varie" starts editing the company, wherever the
    // focus is on that page, and a year being typed there is not saved by
    // the page going away.
    void oneF2OnVarieStartsTheEdit_data() {
        QTest::addColumn<QString>("focus"); // object name; empty: as the tab click leaves it
        QTest::addColumn<bool>("typingAYear");
        // Rows with typingAYear put the year in Edit before F2, to show that the company edit
        // leaves the year as it is.
        QTest::newRow("after the tab click") << QString() << false;
        QTest::newRow("years list") << "GrigliaAnni" << false;
        QTest::newRow("barcode prefix") << "ePREFISSOCODBARRE" << false;
        QTest::newRow("year's notes, a year being typed") << "IB_Memo2" << true;
        QTest::newRow("year, a year being typed") << "eAnno" << true;
    }
    void oneF2OnVarieStartsTheEdit() {
        QFETCH(QString, focus);
        QFETCH(bool, typingAYear);

        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QTabBar* tabs = w->PageControl1->tabBar();
        // The tab is clicked with the mouse rather than set in code, so the focus lands where a
        // user's click leaves it.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(w->PageControl1->currentWidget(), w->tsAnni);
        if (!focus.isEmpty()) {
            QWidget* target = w->tsAnni->findChild<QWidget*>(focus);
            QVERIFY(target);
            target->setFocus(Qt::MouseFocusReason);
        }
        // key() sends to the focus widget, so the F2 below must land inside this window.
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        if (typingAYear) {
            s.key(Qt::Key_F2, Qt::ShiftModifier);
            QCOMPARE(w->Anni->state(), State::Edit);
            // Typing a character makes the year modified, not only in Edit.
            QTest::keyClicks(QApplication::focusWidget(), "1");
        }

        s.key(Qt::Key_F2);
        QCOMPARE(w->Aziende->state(), State::Edit);
        // Editing the company brings the details page forward even though Varie was shown.
        QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        QCOMPARE(w->Anni->state(), typingAYear ? State::Edit : State::Browse);
        QVERIFY(s.spy().shown().isEmpty());
        // What is typed next reaches the company.
        retype(w->IB_Edit1, "colle nuova");
        s.key(Qt::Key_F5);
        QCOMPARE(w->Aziende->state(), State::Browse);
        QCOMPARE(s.scalar("SELECT RAGIONESOCIALE FROM AZIENDE WHERE CODICE = 1").toString(),
                 QStringLiteral("COLLE NUOVA"));
        // Still two years: the company save neither added a row for the year left in Edit nor lost
        // one.
        if (typingAYear)
            QCOMPARE(s.scalar("SELECT COUNT(*) FROM ANNI WHERE C_AZIENDA = 1").toLongLong(),
                     qint64(2));
    }

    void barcodeProgressiveRefusals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc"
                                 << "Il valore \"abc\" non è valido per il campo \"Progressivo "
                                    "Codice a Barre\".";
        QTest::newRow("negative")
            << "-5"
            << "Il campo \"Progressivo Codice a Barre\" non può essere negativo.";
    }
    // A refused value shows exactly one error box and keeps the company in Edit; F6 then leaves
    // the stored generator as it was before.
    void barcodeProgressiveRefusals() {
        QFETCH(QString, typed);
        QFETCH(QString, message);

        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        // Read through the check connection before editing, as the reference for the cancel at the
        // end.
        const qint64 before =
            s.scalar("SELECT GENERATORECODBARRE FROM AZIENDE WHERE CODICE = 1").toLongLong();
        s.key(Qt::Key_F2);
        QTabBar* tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        retype(editOf(w, "GENERATORECODBARRE"), typed);
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), QStringList{message});
        QCOMPARE(s.spy().shown().first().icon, controls::MessageIcon::Error);
        QCOMPARE(w->Aziende->state(), State::Edit);
        s.key(Qt::Key_F6);
        QCOMPARE(s.scalar("SELECT GENERATORECODBARRE FROM AZIENDE WHERE CODICE = 1").toLongLong(),
                 before);
    }

    // The selection window shows the company names whole: the name column
    // takes the width the others leave.
    void theSelectionWindowShowsWholeNames() {
        Session s;
        int nameWidth = 0, othersWidth = 0, viewWidth = 0;
        QMap<QString, int> needed; // each name shown, with the width it needs
        // Runs once the event loop turns, which is while the dialog opened by trigger() below is
        // shown; it measures the grid and then rejects the dialog. If no such modal dialog is
        // active it does nothing, and needed stays empty, failing the check after trigger().
        QTimer::singleShot(0, this, [&] {
            auto* w =
                qobject_cast<app::TfrmSelezioneAziendaAnno*>(QApplication::activeModalWidget());
            if (!w)
                return;
            controls::DbGrid* grid = w->IB_Grid1;
            const int name = grid->sectionOf("RAGIONESOCIALE");
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                (c == name ? nameWidth : othersWidth) += grid->columnWidth(c);
            viewWidth = grid->viewport()->width();
            const QFontMetrics metrics(grid->font());
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->index(r, name).data().toString();
                needed[text] = metrics.horizontalAdvance(text) + 8; // the cell's margins
            }
            w->reject();
        });
        s.master().mnuSelezioneAziendaAnno->trigger();
        QVERIFY(!needed.isEmpty());
        // The columns exactly fill the viewport, so the name column gets what the others leave: a
        // 600-pixel viewport with 250 for the others leaves 350 for names, and every name must
        // need no more than that.
        QCOMPARE(nameWidth + othersWidth, viewWidth);
        for (auto it = needed.cbegin(); it != needed.cend(); ++it)
            QVERIFY2(
                it.value() <= nameWidth,
                qPrintable(
                    QStringLiteral("%1: %2 > %3").arg(it.key()).arg(it.value()).arg(nameWidth)));
    }

    void aCompanyInUseIsNotDeleted() {
        Session s;
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        // Company 1 is used in other tables: confirming the deletion shows the confirmation and
        // then kForeignKey, and the company stays in Delete until F6.
        s.key(Qt::Key_F4);
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), (QStringList{kConfirmDelete, kForeignKey}));
        QCOMPARE(w->Aziende->state(), State::Delete);
        s.key(Qt::Key_F6);
        QCOMPARE(w->Aziende->state(), State::Browse);
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM AZIENDE WHERE CODICE = 1").toLongLong(), qint64(1));
    }

    void savingRefreshesTheWorkingLists() {
        // The settings file makes company 1 and year 2026 the working ones, so the status bar
        // starts on them.
        Session s({}, "[GENERALI]\nAZIENDA=1\nANNO=2026\n");
        app::TfrmMaster& m = s.master();
        QCOMPARE(m.statusAzienda(), "Azienda:" + kColle);
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2026"));
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);

        // The other company is renamed here: the working one stays.
        QVERIFY(w->Aziende->locate("CODICE", {2}));
        s.key(Qt::Key_F2);
        retype(w->IB_Edit1, "cantina rinominata");
        s.key(Qt::Key_F5);
        // The main window's current company and year are unchanged by a save of another company,
        // even though its list is read again with the new name.
        QCOMPARE(m.Aziende->value("CODICE").toLongLong(), qint64(1));
        QCOMPARE(m.Anni->value("ANNO").toLongLong(), qint64(2026));
        QVERIFY(m.Aziende->locate("CODICE", {2}));
        QCOMPARE(m.Aziende->value("RAGIONESOCIALE").toString(),
                 QStringLiteral("CANTINA RINOMINATA"));
        QVERIFY(m.Aziende->locate("CODICE", {1}));
        QVERIFY(m.Anni->locate("ANNO", {2026}));

        // The working company renamed: the status bar follows at once.
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        s.key(Qt::Key_F2);
        retype(w->IB_Edit1, "colle degli ulivi");
        s.key(Qt::Key_F5);
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:COLLE DEGLI ULIVI"));
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2026"));

        // A year added here can be chosen at once; the working year stays.
        w->PageControl1->setCurrentWidget(w->tsAnni);
        s.key(Qt::Key_F3, Qt::ShiftModifier);
        QTest::keyClicks(editOf(w->pnlAnni, "ANNO"), "2027");
        s.key(Qt::Key_F5, Qt::ShiftModifier);
        // Reading every year, with the new one among them, does not move the main window off its
        // working year, checked before and after.
        QCOMPARE(m.Anni->value("ANNO").toLongLong(), qint64(2026));
        QCOMPARE(workingYears(m), (QList<qint64>{2025, 2026, 2027}));
        QCOMPARE(m.Anni->value("ANNO").toLongLong(), qint64(2026));
        QVERIFY(s.spy().shown().isEmpty());
    }

    void theWorkingYearDeletedHere() {
        // Year 2030 is added for company 1 and made the working year, so the deletion below
        // removes the main window's current year.
        Session s({"INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2030)"},
                  "[GENERALI]\nAZIENDA=1\nANNO=2030\n");
        app::TfrmMaster& m = s.master();
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2030"));
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        QVERIFY(w->Aziende->locate("CODICE", {1}));
        QVERIFY(w->Anni->locate("ANNO", {2030}));
        s.key(Qt::Key_F4, Qt::ShiftModifier);
        s.key(Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(s.spy().texts(), QStringList{kConfirmDelete});

        // The main window is on a year that exists, of the same company.
        QVERIFY(m.Anni->hasCurrentRow());
        QCOMPARE(m.Anni->value("C_AZIENDA").toLongLong(), qint64(1));
        QVERIFY(workingYears(m) == (QList<qint64>{2025, 2026}));
        // Which remaining year becomes current is left open, so either is accepted.
        QVERIFY(m.statusAnno() == QStringLiteral("Anno:2025") ||
                m.statusAnno() == QStringLiteral("Anno:2026"));
        QCOMPARE(m.Aziende->value("CODICE").toLongLong(), qint64(1));
    }

    void aPostedSearchReadsNothingAgain() {
        Session s;
        app::TfrmMaster& m = s.master();
        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        // Changed behind the program's back through the check connection, so only a re-read can
        // show it.
        s.exec("UPDATE AZIENDE SET RAGIONESOCIALE = 'CAMBIATA ALTROVE' WHERE CODICE = 2");

        s.key(Qt::Key_F8);
        QTest::keyClicks(w->IB_Edit1, "azienda");
        s.key(Qt::Key_F5);
        // The label being visible shows that the search was posted as a filter.
        QVERIFY(w->lblFiltro->isVisible());
        QCOMPARE(m.Aziende->value("CODICE").toLongLong(), qint64(1));
        const int col = m.Aziende->columnIndex("RAGIONESOCIALE");
        QStringList names;
        for (int r = 0; r < m.Aziende->fetchedCount(); ++r)
            names.append(m.Aziende->value(r, col).toString());
        // Posting the search showed none of the name changed behind the program's back, so the
        // list was not read again.
        QVERIFY(!names.contains("CAMBIATA ALTROVE"));

        // A real save does.
        s.key(Qt::Key_F2);
        // An edit confirmed with nothing changed still counts as a save and reads the list again.
        s.key(Qt::Key_F5);
        m.Aziende->fetchAll();
        names.clear();
        for (int r = 0; r < m.Aziende->fetchedCount(); ++r)
            names.append(m.Aziende->value(r, col).toString());
        QVERIFY(names.contains("CAMBIATA ALTROVE"));
        QCOMPARE(m.Aziende->value("CODICE").toLongLong(), qint64(1));
    }

    void anotherWindowKeepsWhatItIsTyping() {
        Session s;
        auto* clienti = s.open<registries::TfrmClienti>(ChildKind::Clienti);
        QVERIFY(clienti->Clienti->next());
        const QVariant code = clienti->Clienti->value("CODICE");
        s.key(Qt::Key_F2);
        retype(clienti->IB_Edit1, "cliente in modifica");

        auto* w = s.open<TfrmAziende>(ChildKind::Aziende);
        s.key(Qt::Key_F2);
        retype(w->IB_Edit1, "colle rinominata");
        s.key(Qt::Key_F5);
        // The companies window saved while the customer window still had an edit in progress.
        QCOMPARE(s.master().statusAzienda(), QStringLiteral("Azienda:COLLE RINOMINATA"));

        // The customer being edited is still there, as typed, and saves.
        QCOMPARE(clienti->Clienti->state(), State::Edit);
        QCOMPARE(clienti->Clienti->value("CODICE"), code);
        QCOMPARE(clienti->IB_Edit1->text(), QStringLiteral("CLIENTE IN MODIFICA"));
        // After that save the companies window is the active one, so the customer window is
        // brought back and its edit given focus before F5, since key() sends to the focus widget.
        activate(s, clienti);
        clienti->IB_Edit1->setFocus();
        s.key(Qt::Key_F5);
        QCOMPARE(clienti->Clienti->state(), State::Browse);
        QCOMPARE(s.scalar("SELECT NOMINATIVO FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = :C",
                          {{"C", code}})
                     .toString(),
                 QStringLiteral("CLIENTE IN MODIFICA"));
        QVERIFY(s.spy().shown().isEmpty());
    }
};

// Creates the application the widgets need and runs the private slots in declaration order, each
// test once for every row of its _data slot.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
