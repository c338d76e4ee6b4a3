// The "Etichette GS1" dialog as a user meets it: what it opens on prints,
// the lot it prints is shown, a lot no choice can print is refused before it
// opens, a choice that cannot print is said in plain words and the dialog
// stays, the quantity each label carries, an expired lot asked about.

#include "controls/MessageBox.h"
#include "printing/EtichetteGs1Dialog.h"
#include "report/PageProducer.h"
#include "report/Preview.h"
#include "workspace/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace printing;
using controls::MessageResult;

namespace {

db::Decimal dec(const char* text) {
    return *db::Decimal::parse(QString::fromLatin1(text));
}

// 600 bottles, 120 of them left.
Gs1Lot bottles() {
    Gs1Lot lot;
    lot.company = QStringLiteral("OLEIFICIO VAL D'ORCIA");
    lot.description = QStringLiteral("OLIO EXTRAVERGINE DI OLIVA IN BOTTIGLIA 0,75 L");
    lot.gtin = QStringLiteral("8051234100013");
    lot.lot = QStringLiteral("L2025A");
    lot.expiry = QDate::currentDate().addYears(1);
    lot.quantity = dec("600");
    lot.remaining = dec("120");
    lot.unit = QStringLiteral("PZ");
    return lot;
}

void clickPrint(TfrmEtichetteGs1& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* print = buttons->button(QDialogButtonBox::Ok);
    QCOMPARE(print->text(), QStringLiteral("Stampa"));
    QTest::mouseClick(print, Qt::LeftButton);
}

void choose(QComboBox* box, const QString& key) {
    const int i = box->findData(key);
    QVERIFY(i >= 0);
    box->setFocus();
    while (box->currentIndex() != i)
        QTest::keyClick(box, box->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

class TestGs1Dialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void init() {
        // Each test starts as on a machine that never printed labels.
        QFile::remove(m_folder.filePath(QStringLiteral("Opzioni.INI")));
        workspace::setProgramFolder(m_folder.path());
    }

    // Opened for the first time, the dialog stands on choices that print,
    // and shows the lot, its product and the GTIN its labels carry.
    void opensOnChoicesThatPrint() {
        TfrmEtichetteGs1 dialog(bottles());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.lblPartita->text(),
                 QStringLiteral("Lotto L2025A\nOLIO EXTRAVERGINE DI OLIVA IN BOTTIGLIA 0,75 L\n"
                                "GTIN 08051234100013"));
        QVERIFY2(dialog.lblAvviso->text().isEmpty(), qPrintable(dialog.lblAvviso->text()));
        controls::MessageSpy spy;
        clickPrint(dialog);
        QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join(u'|')));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.plan());
    }

    // GS1-128 on the narrow labels of the A4 3×8 sheet cannot be read: the
    // user is told the way out, and the dialog waits for it.
    void aChoiceThatCannotPrintKeepsTheDialog() {
        TfrmEtichetteGs1 dialog(bottles());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        choose(dialog.cmbxSimbolo, QStringLiteral("GS1-128"));
        choose(dialog.cmbxFoglio, QStringLiteral("A4-3x8-70x37"));
        const QString wayOut = QStringLiteral("Scegliere GS1 DataMatrix o un'etichetta più larga");
        QVERIFY2(dialog.lblAvviso->text().contains(wayOut), qPrintable(dialog.lblAvviso->text()));
        controls::MessageSpy spy;
        clickPrint(dialog);
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY2(spy.texts().first().contains(wayOut), qPrintable(spy.texts().first()));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.plan());
        choose(dialog.cmbxFoglio, QStringLiteral("100x50"));
        QVERIFY(dialog.lblAvviso->text().isEmpty());
        clickPrint(dialog);
        QCOMPARE(spy.texts().size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.plan()->symbol, Gs1Symbol::Gs1_128);
    }

    // The quantity each label carries: what is left of the lot to begin
    // with, anything from a little above zero to the whole lot.
    void quantityPerLabel_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says"); // empty: printed with it
        QTest::newRow("one bottle") << "1"
                                    << "";
        QTest::newRow("the whole lot") << "600"
                                       << "";
        QTest::newRow("nothing") << "0"
                                 << "maggiore di zero";
        QTest::newRow("less than nothing") << "-5"
                                           << "maggiore di zero";
        QTest::newRow("more than the lot") << "601"
                                           << "dell'intera partita (600 PZ)";
        QTest::newRow("not a number") << "dodici"
                                      << "non è un numero";
    }
    void quantityPerLabel() {
        QFETCH(QString, typed);
        QFETCH(QString, says);
        TfrmEtichetteGs1 dialog(bottles());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.eQuantita->isEnabled());
        QTest::mouseClick(dialog.chkQuantita, Qt::LeftButton, {},
                          QPoint(5, dialog.chkQuantita->height() / 2));
        QVERIFY(dialog.chkQuantita->isChecked());
        QCOMPARE(dialog.eQuantita->text(), QStringLiteral("120"));
        dialog.eQuantita->setFocus();
        dialog.eQuantita->selectAll();
        QTest::keyClicks(dialog.eQuantita, typed);
        controls::MessageSpy spy;
        clickPrint(dialog);
        if (says.isEmpty()) {
            QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join(u'|')));
            QVERIFY(dialog.plan());
            QCOMPARE(dialog.plan()->label.quantityLine, typed + QStringLiteral(" PZ"));
            QVERIFY(dialog.plan()->label.elements.contains(
                data::gs1::Element{QStringLiteral("30"), typed}));
        } else {
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY2(spy.texts().first().contains(says), qPrintable(spy.texts().first()));
            QVERIFY(dialog.isVisible());
        }
    }

    // An expired lot is printed only when the user says so.
    void anExpiredLotIsAskedAbout_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(MessageResult::No);
        QTest::newRow("yes") << int(MessageResult::Yes);
    }
    void anExpiredLotIsAskedAbout() {
        QFETCH(int, answer);
        Gs1Lot lot = bottles();
        lot.expiry = QDate::currentDate().addDays(-1);
        TfrmEtichetteGs1 dialog(lot);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        controls::MessageSpy spy;
        spy.queueAnswer(MessageResult(answer));
        clickPrint(dialog);
        QCOMPARE(spy.texts(),
                 QStringList{QStringLiteral("La partita è scaduta il %1: stampare comunque le "
                                            "etichette?")
                                 .arg(lot.expiry.toString(QStringLiteral("dd/MM/yyyy")))});
        QCOMPARE(spy.shown().first().buttons, controls::MessageButtons::YesNo);
        const bool printed = MessageResult(answer) == MessageResult::Yes;
        QCOMPARE(bool(dialog.plan()), printed);
        QCOMPARE(dialog.isVisible(), !printed);
    }

    // A lot whose description has no GTIN, or whose lot code GS1 does not
    // allow, is refused before the dialog opens; a lot that can print goes
    // from the dialog to the preview.
    void theWholeCommand_data() {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("says"); // empty: printed
        QTest::newRow("printed") << "8051234100013"
                                 << "L2025A"
                                 << "";
        QTest::newRow("no GTIN") << ""
                                 << "L2025A"
                                 << "non ha un GTIN";
        QTest::newRow("a blank in the lot") << "8051234100013"
                                            << "L 2025"
                                            << "spazio";
    }
    void theWholeCommand() {
        QFETCH(QString, gtin);
        QFETCH(QString, code);
        QFETCH(QString, says);
        Gs1Lot lot = bottles();
        lot.gtin = gtin;
        lot.lot = code;
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TfrmEtichetteGs1*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = true;
            clickPrint(*dialog);
        });
        int pages = -1;
        const auto previous = report::setPreviewHandler([&](report::PageProducer& producer) {
            producer.wait();
            pages = producer.document().pages.size();
        });
        controls::MessageSpy spy;
        StampaEtichetteGs1(lot);
        report::setPreviewHandler(previous);
        QCoreApplication::processEvents();
        if (says.isEmpty()) {
            QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join(u'|')));
            QVERIFY(opened);
            QCOMPARE(pages, 1);
        } else {
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY2(spy.texts().first().contains(says), qPrintable(spy.texts().first()));
            QVERIFY(!opened);
            QCOMPARE(pages, -1);
        }
    }
};

QTEST_MAIN(TestGs1Dialog)
#include "tst_gs1_dialog.moc"
