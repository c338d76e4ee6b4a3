// Finished documents: our QRP file saved and read back, damaged files refused
// with a clear message, and the same pages as a PDF.

#include "PageText.h"
#include "SampleReport.h"
#include "report/Document.h"
#include "report/Renderer.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

static Document sampleDocument(int rows, QPageLayout::Orientation o = QPageLayout::Portrait) {
    SampleListing s(rows);
    s.report.orientation = o;
    Document doc;
    doc.orientation = o;
    Renderer(s.report).run([&](QPicture&& p) { doc.pages.append(std::move(p)); });
    return doc;
}

static QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class TestReportDocument : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void roundTripOfTwoPages();
    void damagedFiles_data();
    void damagedFiles();
    void everyTruncationIsRefused();
    void randomFilesAreRefused();
    void pdfHasThePages();
    void longDocumentReadBackInAnyOrder();
    void copiesSeeTheirOwnPages();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void expectRefused(const QString& file, const QString& message);
};

void TestReportDocument::roundTripOfTwoPages() {
    const Document saved = sampleDocument(80, QPageLayout::Landscape);
    QCOMPARE(saved.pages.size(), 3); // fewer rows fit across a landscape page
    QString error;
    QVERIFY2(saveDocument(saved, path("a.QRP"), &error), qPrintable(error));

    Document loaded;
    QVERIFY2(loadDocument(path("a.QRP"), &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.orientation, QPageLayout::Landscape);
    QCOMPARE(loaded.pageSize.id(), QPageSize::A4);
    QCOMPARE(loaded.pages.size(), saved.pages.size());
    for (int i = 0; i < saved.pages.size(); ++i) {
        const PageText before = readPage(saved.pages[i]), after = readPage(loaded.pages[i]);
        QCOMPARE(after.strings(), before.strings());
        QCOMPARE(after.texts.last().at, before.texts.last().at);
    }
}

void TestReportDocument::expectRefused(const QString& file, const QString& message) {
    Document doc = sampleDocument(1);
    QString error;
    QVERIFY(!loadDocument(file, &doc, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(doc.pages.size(), 1); // left as it was
    QCOMPARE(doc.orientation, QPageLayout::Portrait);
}

void TestReportDocument::damagedFiles_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "Impossibile aprire il documento \"x.QRP\"";
    QTest::newRow("empty") << "empty"
                           << "non è un documento di stampa di Quarzola";
    QTest::newRow("a text file") << "text"
                                 << "non è un documento di stampa di Quarzola";
    QTest::newRow("a later version") << "version"
                                     << "versione più recente";
    QTest::newRow("a changed byte in a page") << "flip"
                                              << "danneggiato o incompleto";
    QTest::newRow("a page count too large") << "count"
                                            << "danneggiato o incompleto";
    QTest::newRow("bytes after the last page") << "tail"
                                               << "danneggiato o incompleto";
}

void TestReportDocument::damagedFiles() {
    QFETCH(QString, damage);
    QFETCH(QString, message);
    const QString good = path("good.QRP"), bad = path("x.QRP");
    QFile::remove(bad);
    QVERIFY(saveDocument(sampleDocument(80), good, nullptr));
    QByteArray bytes = bytesOf(good);
    // magic (8), version (4), size id (4), size (16), orientation (4), count (4)
    if (damage == "empty")
        bytes.clear();
    else if (damage == "text")
        bytes = "[Opzioni]\nStampante=1\n";
    else if (damage == "version")
        bytes[11] = 2;
    else if (damage == "flip")
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x55);
    else if (damage == "count")
        bytes[38] = 9;
    else if (damage == "tail")
        bytes += "x";
    if (damage != "missing")
        write(bad, bytes);
    expectRefused(bad, message);
}

void TestReportDocument::everyTruncationIsRefused() {
    QVERIFY(saveDocument(sampleDocument(80), path("good.QRP"), nullptr));
    const QByteArray bytes = bytesOf(path("good.QRP"));
    for (qsizetype n = 0; n < bytes.size(); n += n < 64 ? 1 : 61) {
        write(path("cut.QRP"), bytes.left(n));
        // Within the magic header the file is not ours; past it, it is damaged.
        expectRefused(path("cut.QRP"), n < 8 ? QStringLiteral("non è un documento di stampa")
                                             : QStringLiteral("danneggiato o incompleto"));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at %1 bytes").arg(n)));
    }
}

void TestReportDocument::randomFilesAreRefused() {
    QRandomGenerator random(20261213);
    const QByteArray magic("QRPQUARZ\0\0\0\1", 12);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(random.bounded(1, 4000), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        if (i % 2) // our header, then garbage
            bytes.replace(0, 12, magic);
        write(path("random.QRP"), bytes);
        Document doc = sampleDocument(1);
        QString error;
        QVERIFY(!loadDocument(path("random.QRP"), &doc, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(doc.pages.size(), 1);
    }
}

void TestReportDocument::pdfHasThePages() {
    const Document doc = sampleDocument(80);
    QString pdf = path("listing.pdf");
    if (qEnvironmentVariableIsSet("QUARZOLA_REPORT_SAMPLE")) // to look at it
        pdf = qEnvironmentVariable("QUARZOLA_REPORT_SAMPLE");
    QString error;
    QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
    const QByteArray bytes = bytesOf(pdf);
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(bytes.count("/Type /Page\n"), 2);
    QVERIFY(bytes.contains("/MediaBox [0 0 595.000000 842.000000]")); // A4 in points
}

// Pages wait on disk: read back in any order each is the page it was, and a
// PDF of them has every page.
void TestReportDocument::longDocumentReadBackInAnyOrder() {
    const Document doc = sampleDocument(1500);
    const int count = int(doc.pages.size());
    QVERIFY(count > 30);
    for (int n : {count, 1, count / 2, 2, count - 1}) {
        const PageText page = readPage(doc.pages.at(n - 1));
        QVERIFY2(page.contains(QString::number(n)), qPrintable(QString::number(n)));
        QVERIFY(page.contains(QStringLiteral("Elenco Partite")) == (n == 1));
    }
    QString error;
    const QString pdf = path("long.pdf");
    QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(count))),
             qPrintable(out));
}

// A copy keeps the pages it had; pages added to one list are not another's.
void TestReportDocument::copiesSeeTheirOwnPages() {
    const Document doc = sampleDocument(200);
    PageList a;
    a.append(doc.pages.at(0));
    PageList b = a; // shares the file
    a.append(doc.pages.at(1));
    QCOMPARE(b.size(), 1);
    b.append(doc.pages.at(2)); // behind a: goes on in a file of its own
    QCOMPARE(a.size(), 2);
    QCOMPARE(b.size(), 2);
    QCOMPARE(readPage(a.at(1)).texts.size(), readPage(doc.pages.at(1)).texts.size());
    QVERIFY(readPage(a.at(1)).contains(QStringLiteral("2")));
    QVERIFY(readPage(b.at(1)).contains(QStringLiteral("3")));
    QVERIFY(readPage(b.at(0)).contains(QStringLiteral("Elenco Partite")));
    QVERIFY(a.at(5).isNull());
}

QTEST_MAIN(TestReportDocument)
#include "tst_report_document.moc"
