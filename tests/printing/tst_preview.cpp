// The print preview: its buttons, page moves and status texts while pages
// arrive and after, zoom modes, save and load, printing, and closing while
// pages are still being made.

#include "SampleReport.h"
#include "controls/MessageBox.h"
#include "data/Dates.h"
#include "printing/CustPreview.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace printing;
using report::PageProducer;

// 130 rows make three pages, 200 five.
struct Running {
    // Declared before producer, so it is built first and destroyed last; the producer is given its
    // report.
    SampleListing listing;
    PageProducer producer;
    // No pages are made until start is called, and tests that watch a growing document call start
    // themselves.
    explicit Running(int rows) : listing(rows), producer(listing.report) {}
    // Makes every page before returning, so a preview built afterwards sees the full total from
    // the start.
    void finish() {
        producer.start();
        producer.wait();
    }
};

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    // Status field 0 shows this display name, as buttons and totalGrowsWhilePagesArrive check.
    void initTestCase() { QApplication::setApplicationDisplayName("Quarzola"); }
    // Clears the static file asker after every test, because the askers set below capture the
    // test's locals by reference and must not outlive them. With none set, the real file dialog
    // opens, which the dialog tests rely on.
    void cleanup() { TCustPreview::setFileAsker({}); }
    void buttons();
    void totalGrowsWhilePagesArrive();
    void pageMoves_data();
    void pageMoves();
    void zoomModes();
    void saveAndLoadInAnotherPreview();
    void damagedFileChangesNothing();
    void cancelledDialogChangesNothing();
    void saveAsPdf();
    void typeChosenInTheDialogDecides_data();
    void typeChosenInTheDialogDecides();
    void savingStartsInTheDocumentsFolder();
    void dialogShowsItalianDates();
    void printerSetupOffersEveryPage();
    void printWaitsForTheLastPage();
    void closingStopsProduction();
    void everyReportPreviewsHere();
};

void TestPreview::buttons() {
    Running r(10);
    r.finish();
    TCustPreview preview(&r.producer);
    QCOMPARE(preview.windowTitle(), QStringLiteral("Anteprima di stampa"));
    const QToolBar* bar = preview.findChild<QToolBar*>();
    QStringList seen; // hints in toolbar order, "|" for a separator
    // Each action is read through its tool button, whose tag property and tool tip give entries
    // such as "3 Pagina intera".
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            seen << "|";
        else if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            seen << QStringLiteral("%1 %2").arg(b->property("tag").toInt()).arg(b->toolTip());
    }
    // Toolbar order is not tag order: a separator opens the bar, and Exit (tag 10) comes last,
    // after Save and Load (tags 11 and 12).
    QCOMPARE(seen, (QStringList{"|", "1 Zoom minimo", "2 Vista normale", "3 Pagina intera", "|",
                                "4 Prima pagina", "5 Pagina precedente", "6 Pagina successiva",
                                "7 Ultima pagina", "|", "8 Proprietà stampante",
                                "9 Stampa documento", "|", "11 Salva il documento corrente",
                                "12 Carica un documento già stampato", "|", "10 Uscita"}));
    // Whole-page zoom (tag 3) is the starting mode. The zoom buttons are checkable and the page
    // moves are not.
    QVERIFY(preview.button(3)->isChecked());
    QVERIFY(preview.button(1)->isCheckable() && !preview.button(4)->isCheckable());
    QCOMPARE(preview.statusText(0), QStringLiteral("Quarzola"));
}

void TestPreview::totalGrowsWhilePagesArrive() {
    Running r(130);
    TCustPreview preview(&r.producer);
    // Before any page exists, the total reads 0 while the current page already reads 1.
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 0"));
    QStringList texts;
    // Queued, so each status is read in this thread's event loop, which QTRY_VERIFY_WITH_TIMEOUT
    // keeps turning while it waits. One reading per page gives three readings for 130 rows.
    connect(
        &r.producer, &PageProducer::pageReady, this, [&] { texts << preview.statusText(1); },
        Qt::QueuedConnection);
    bool finished = false;
    connect(&r.producer, &PageProducer::finished, this, [&] { finished = true; });
    r.producer.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished && texts.size() == 3, 60000);
    // The total grows by one per page while the view stays on page 1.
    QCOMPARE(texts, (QStringList{"Pagina 1 di 1", "Pagina 1 di 2", "Pagina 1 di 3"}));
    QCOMPARE(preview.currentPage(), 1);
    // ToolButton2Click with LastPage moves to page 3 without a click.
    preview.ToolButton2Click(TCustPreview::LastPage);
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 3 di 3"));
    QCOMPARE(preview.statusText(0), QStringLiteral("Quarzola"));
}

// Tags are 4 first, 5 prior, 6 next, 7 last and 2 normal zoom. Moves stop at the ends: prior on
// page 1 stays on 1, four nexts from page 1 stop at 3, and a zoom leaves the page unchanged.
void TestPreview::pageMoves_data() {
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QString>("status");
    QTest::newRow("last") << QList<int>{7} << "Pagina 3 di 3";
    QTest::newRow("prior on the first page") << QList<int>{5} << "Pagina 1 di 3";
    QTest::newRow("next") << QList<int>{6} << "Pagina 2 di 3";
    QTest::newRow("next past the last") << QList<int>{6, 6, 6, 6} << "Pagina 3 di 3";
    QTest::newRow("last then prior") << QList<int>{7, 5} << "Pagina 2 di 3";
    QTest::newRow("last then first") << QList<int>{7, 4} << "Pagina 1 di 3";
    QTest::newRow("a zoom keeps the page") << QList<int>{6, 2} << "Pagina 2 di 3";
}

void TestPreview::pageMoves() {
    QFETCH(QList<int>, tags);
    QFETCH(QString, status);
    Running r(130);
    r.finish();
    TCustPreview preview(&r.producer);
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 3"));
    for (int tag : tags)
        preview.button(tag)->click();
    QCOMPARE(preview.statusText(1), status);
    // The page number is the second word of the status, so "Pagina 2 di 3" gives 2.
    QCOMPARE(preview.currentPage(), status.section(u' ', 1, 1).toInt());
}

void TestPreview::zoomModes() {
    Running r(10);
    r.finish();
    TCustPreview preview(&r.producer);
    // The window is shown and exposed so the scroll area's viewport has a real size for the fit
    // modes to measure.
    preview.resize(800, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QScrollArea* scroll = preview.findChild<QScrollArea*>();
    preview.button(TCustPreview::ZoomNormal)->click();
    QCOMPARE(preview.zoom(), 1.0);
    preview.button(TCustPreview::ZoomWidth)->click();
    QVERIFY(preview.button(TCustPreview::ZoomWidth)->isChecked());
    QVERIFY(!preview.button(TCustPreview::ZoomNormal)->isChecked());
    // Fit to width makes the page at most as wide as the viewport and less than 4 pixels narrower.
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    QVERIFY(scroll->widget()->width() >= scroll->viewport()->width() - 4);
    const double width = preview.zoom();
    preview.button(TCustPreview::ZoomWhole)->click();
    QVERIFY(preview.zoom() < width); // a portrait page is taller than the view is
    QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
}

void TestPreview::saveAndLoadInAnotherPreview() {
    QTemporaryDir dir;
    const QString file = dir.filePath("due.QRP");
    {
        // Two pages from 80 rows, saved while they are still being made.
        Running two(80);
        TCustPreview preview(&two.producer);
        two.producer.start(); // saving waits for the last page
        QString folder;
        // The asker receives the parent, whether it is saving, and the start folder, and returns
        // the chosen path or an empty string for a cancel. This one also records the folder it was
        // offered.
        TCustPreview::setFileAsker([&](QWidget*, bool save, const QString& f) {
            folder = f;
            return save ? file : QString();
        });
        // The folder offered to the asker is the one set here.
        preview.setFolder(dir.path());
        preview.button(TCustPreview::Save)->click();
        QCOMPARE(folder, dir.path());
        QVERIFY(QFile::exists(file));
    }
    // These five pages are replaced by the two loaded ones.
    Running five(200);
    five.finish();
    TCustPreview preview(&five.producer);
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 5"));
    // Moves to page 2 first, so the load can be seen to return to page 1.
    preview.ToolButton2Click(TCustPreview::NextPage);
    TCustPreview::setFileAsker(
        [&](QWidget*, bool save, const QString&) { return save ? QString() : file; });
    preview.button(TCustPreview::Load)->click();
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 2"));
    preview.button(TCustPreview::LastPage)->click();
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 2 di 2"));
    // Next on the last page of the loaded document leaves the view there.
    preview.button(TCustPreview::NextPage)->click();
    QCOMPARE(preview.currentPage(), 2);
}

void TestPreview::damagedFileChangesNothing() {
    QTemporaryDir dir;
    const QString file = dir.filePath("rotto.QRP");
    // A short file that is not a complete saved document.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("QRPQUARZ\0\0\0\1\0\0", 14);
    f.close();
    Running r(130);
    r.finish();
    TCustPreview preview(&r.producer);
    preview.ToolButton2Click(TCustPreview::NextPage);
    controls::MessageSpy spy;
    // loadFrom returns false, and a single message names the file by its name alone, without its
    // folder.
    QVERIFY(!preview.loadFrom(file));
    QCOMPARE(spy.texts(),
             QStringList{"Il documento \"rotto.QRP\" è danneggiato o incompleto e non può essere "
                         "aperto."});
    // The pages and position from before the failed load are kept.
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 2 di 3"));
    preview.ToolButton2Click(TCustPreview::LastPage);
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 3 di 3"));
}

void TestPreview::cancelledDialogChangesNothing() {
    Running r(130);
    r.finish();
    TCustPreview preview(&r.producer);
    preview.ToolButton2Click(TCustPreview::NextPage);
    // An empty path from the asker counts as a cancel for both load and save: nothing changes and
    // no message appears.
    TCustPreview::setFileAsker([](QWidget*, bool, const QString&) { return QString(); });
    controls::MessageSpy spy;
    preview.button(TCustPreview::Load)->click();
    preview.button(TCustPreview::Save)->click();
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 2 di 3"));
    QVERIFY(spy.shown().isEmpty());
}

void TestPreview::saveAsPdf() {
    QTemporaryDir dir;
    Running r(80);
    r.finish();
    TCustPreview preview(&r.producer);
    // saveTo with a .pdf name writes a PDF, and 80 rows give two pages.
    QVERIFY(preview.saveTo(dir.filePath("elenco.pdf")));
    QFile pdf(dir.filePath("elenco.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // The newline after /Page keeps /Type /Pages, the page tree, out of the count.
    QCOMPARE(bytes.count("/Type /Page\n"), 2);
}

// Saved through the dialog as a user does: the type picked in its list, a
// name typed without an extension, Enter. The type decides the format and
// gives the name its extension; a PDF must open in a PDF reader (pdfinfo).
void TestPreview::typeChosenInTheDialogDecides_data() {
    // Each row gives the type picked in the dialog's list, the name typed, the single file
    // expected and whether it must be a PDF. A name containing dots still gets .pdf appended, and
    // a typed .pdf wins over the QRP type picked.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("PDF, bare name") << "PDF (*.pdf)"
                                    << "elenco"
                                    << "elenco.pdf" << true;
    QTest::newRow("PDF, a date in the name") << "PDF (*.pdf)"
                                             << "Partite 13.12.2026"
                                             << "Partite 13.12.2026.pdf" << true;
    QTest::newRow("QRP, bare name") << "Stampe (*.QRP)"
                                    << "elenco"
                                    << "elenco.QRP" << false;
    QTest::newRow("QRP listed, .pdf typed") << "Stampe (*.QRP)"
                                            << "elenco.pdf"
                                            << "elenco.pdf" << true;
}

void TestPreview::typeChosenInTheDialogDecides() {
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, pdf);
    QTemporaryDir dir;
    Running r(80);
    r.finish();
    TCustPreview preview(&r.producer);
    // The dialog must open in this folder, and the written file is looked for in it.
    preview.setFolder(dir.path());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QString folder;
    QStringList types;
    // Fires once the modal dialog's own event loop runs, since the Save click below does not
    // return until the dialog closes.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        folder = dialog->directory().absolutePath();
        types = dialog->nameFilters();
        // fileTypeCombo and fileNameEdit are object names of widgets inside Qt's own file dialog.
        // If they are missing, the dialog is rejected so the checks fail instead of the test
        // hanging.
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!list || !name)
            return dialog->reject();
        list->setFocus();
        // Steps down the list with key presses, as a user would, stopping on the wanted type or on
        // the last entry.
        while (list->currentText() != type && list->currentIndex() + 1 < list->count())
            QTest::keyClick(list, Qt::Key_Down);
        name->setFocus();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    controls::MessageSpy spy;
    preview.button(TCustPreview::Save)->click();
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    // The dialog offers the preview's own format first, then PDF.
    QCOMPARE(types, (QStringList{"Stampe (*.QRP)", "PDF (*.pdf)"}));
    QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('|')));
    // Exactly one file is written, with the expected name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    const QString path = dir.filePath(written);
    if (pdf) {
        QProcess info;
        // pdfinfo must be installed. It exits with 0 only when it can read the file, and it must
        // report two pages.
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QCOMPARE(info.exitCode(), 0);
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))),
                 qPrintable(out));
    } else {
        // A preview with no producer opens the saved document on its own.
        TCustPreview other(nullptr);
        QVERIFY(other.loadFrom(path));
        QCOMPARE(other.pageTotal(), 2);
    }
}

// A document the user takes away starts in the user's documents folder,
// not in the program's.
void TestPreview::savingStartsInTheDocumentsFolder() {
    QTemporaryDir home;
    // The temporary home gets a Documents folder, and HOME points at that home while the dialog
    // opens.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    Running r(10);
    r.finish();
    TCustPreview preview(&r.producer);
    QStringList folders;
    // Reads the folder the dialog opened in, then cancels the dialog.
    QTimer::singleShot(0, this, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folders << dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    preview.button(TCustPreview::Save)->click();
    // HOME is restored before the comparison, which returns early if it fails.
    qputenv("HOME", oldHome);
    QCOMPARE(folders, QStringList{QDir(home.filePath(QStringLiteral("Documents"))).absolutePath()});
}

// The files in the dialog carry their dates and sizes as every date and
// number of the program, not in the machine's language ("13 Dec 2026
// 11:02:09", "24.40 KiB" under LANG=C).
void TestPreview::dialogShowsItalianDates() {
    QTemporaryDir dir;
    const QString saved = dir.filePath("elenco.QRP");
    {
        Running two(10);
        two.finish();
        // A temporary preview saves one file so the dialog has something to list.
        QVERIFY(TCustPreview(&two.producer).saveTo(saved));
    }
    Running r(10);
    r.finish();
    TCustPreview preview(&r.producer);
    preview.setFolder(dir.path());
    QString shown;
    QString size;
    // Polled every 10 ms rather than fired once, because the dialog fills its list of files some
    // time after opening; the handler waits until a row exists.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!view || view->model()->rowCount(view->rootIndex()) == 0)
            return;
        poll.stop();
        // In the dialog's file view, column 3 holds the modification time and column 1 the size.
        shown = view->model()->index(0, 3, view->rootIndex()).data().toString();
        size = view->model()->index(0, 1, view->rootIndex()).data().toString();
        dialog->reject();
    });
    poll.start(10);
    preview.button(TCustPreview::Load)->click();
    // The time shown must match data::formatDateTime exactly, with a two-digit day and month, a
    // four-digit year, and hours and minutes without seconds.
    QCOMPARE(shown, data::formatDateTime(QFileInfo(saved).lastModified()));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                 .match(shown)
                 .hasMatch(),
             qPrintable(shown));
    // Its size with the decimal comma, as every number of the program.
    QVERIFY2(size.contains(u',') && !size.contains(u'.'), qPrintable(size));
}

// Answers every modal dialog that opens by closing it, noting what it offered.
struct DialogCloser {
    // Fires every 10 ms from construction and stops when the closer is destroyed at the end of its
    // scope.
    QTimer timer;
    QStringList seen;
    DialogCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QPrintDialog*>(w)) {
                // A print dialog is recorded by its page range, such as "1-3", and any other
                // dialog by its class name.
                seen << QStringLiteral("%1-%2").arg(d->minPage()).arg(d->maxPage());
                d->reject();
            } else if (auto* other = qobject_cast<QDialog*>(w)) {
                seen << other->metaObject()->className();
                other->reject();
            }
        });
        timer.start(10);
    }
};

void TestPreview::printerSetupOffersEveryPage() {
    QTemporaryDir dir;
    QString saved = dir.filePath("due.QRP");
    {
        // Saved first, so a two-page document can be loaded later.
        Running two(80);
        two.finish();
        TCustPreview(&two.producer).saveTo(saved);
    }
    Running r(130);
    TCustPreview preview(&r.producer);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Production is started but not waited on. The setup click waits for the last page before
    // opening, so the offered range is 1-3.
    r.producer.start(); // the range waits for the last page
    {
        DialogCloser closer;
        preview.button(TCustPreview::PrinterSetup)->click();
        QCOMPARE(closer.seen, QStringList{"1-3"});
    }
    // Cancelling the setup keeps the preview's document and position.
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 3"));
    QVERIFY(preview.loadFrom(saved));
    DialogCloser closer; // a loaded document has no report to set up
    preview.button(TCustPreview::PrinterSetup)->click();
    // Gives the timer time to catch any dialog that might open.
    QTest::qWait(50);
    QVERIFY(closer.seen.isEmpty());
    QCOMPARE(preview.statusText(1), QStringLiteral("Pagina 1 di 2"));
}

void TestPreview::printWaitsForTheLastPage() {
    QTemporaryDir dir;
    Running r(130);
    TCustPreview preview(&r.producer);
    r.producer.start();
    // Printing goes into a PDF file, so no printer is needed and the pages can be counted.
    preview.printer().setOutputFormat(QPrinter::PdfFormat);
    preview.printer().setOutputFileName(dir.filePath("stampa.pdf"));
    // The click returns only once production is complete, as the next check shows, and 130 rows
    // give 3 pages.
    preview.button(TCustPreview::Print)->click();
    QVERIFY(r.producer.isComplete());
    QFile pdf(dir.filePath("stampa.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll().count("/Type /Page\n"), 3);
}

void TestPreview::closingStopsProduction() {
    // Far more rows than can be made before the close, so production is still running when the
    // window closes.
    Running r(200000);
    TCustPreview preview(&r.producer);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    r.producer.start();
    // Waits for a first page, so production has really begun.
    QTRY_VERIFY_WITH_TIMEOUT(preview.pageTotal() > 0, 60000);
    // Closing hides the window, stops production and leaves the document incomplete.
    preview.button(TCustPreview::Close)->click();
    QVERIFY(!preview.isVisible());
    QVERIFY(!r.producer.isRunning());
    QVERIFY(!r.producer.isComplete());
    // The rows are the caller's again.
    r.listing.rows->first();
    QCOMPARE(r.listing.rows->value("CODICE").toString(), QStringLiteral("L00001"));
}

void TestPreview::everyReportPreviewsHere() {
    // Routes every report preview through TCustPreview until setPreviewHandler({}) below clears
    // it, so later tests are unaffected.
    installCustPreview();
    SampleListing listing(200000);
    QString shown;
    QString size;
    QTimer poll; // answers the modal preview once it shows a page
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* preview = qobject_cast<TCustPreview*>(QApplication::activeModalWidget());
        // The preview is modal, so only this timer can reach it; once a page is shown, it records
        // the title and closes the preview.
        if (preview && preview->pageTotal() > 0) {
            poll.stop();
            shown = preview->windowTitle();
            preview->button(TCustPreview::Close)->click();
        }
    });
    poll.start(10);
    // Starts non-empty, so the check below proves the call cleared it.
    QString error = "not set";
    // Blocks until the modal preview closes and returns how many pages were made.
    const int pages = report::previewModal(listing.report, &error);
    report::setPreviewHandler({});
    QCOMPARE(shown, QStringLiteral("Anteprima di stampa"));
    QVERIFY(pages > 0 && pages < 2000); // stopped long before the last row
    QCOMPARE(error, QString());
    // The rows can be moved again after the modal preview, starting from the first code.
    listing.rows->first();
    QCOMPARE(listing.rows->value("CODICE").toString(), QStringLiteral("L00001"));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
