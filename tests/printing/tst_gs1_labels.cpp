// GS1 labels of a lot: the element strings built from a lot, what a scanner
// types read back, each refusal, and labels printed to PDF that a real
// decoder (zbarimg, dmtxread) reads back to the lot's values.

#include "printing/EtichetteGs1.h"
#include "report/Document.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace printing;
using data::gs1::Element;

Q_DECLARE_METATYPE(QList<Element>)
Q_DECLARE_METATYPE(Gs1Lot)
Q_DECLARE_METATYPE(Gs1Choices)

namespace {

const QString GS = QString(QChar(data::gs1::kGroupSeparator));

db::Decimal dec(const char* text) {
    return *db::Decimal::parse(QString::fromLatin1(text));
}

Gs1Lot oil() {
    Gs1Lot lot;
    lot.company = QStringLiteral("OLEIFICIO VAL D'ORCIA");
    lot.description = QStringLiteral("OLIO EXTRAVERGINE DI OLIVA");
    lot.gtin = QStringLiteral("8051234100020");
    lot.lot = QStringLiteral("8051234000023");
    lot.expiry = QDate(2027, 4, 30);
    lot.quantity = dec("560.00");
    lot.unit = QStringLiteral("KG");
    return lot;
}

// The pages the labels make, as the preview would show them.
report::Document printed(const Gs1Plan& plan, const Gs1Sheet& sheet, int count) {
    report::Document doc;
    const auto previous = report::setPreviewHandler([&](report::PageProducer& producer) {
        producer.wait();
        doc = producer.document();
    });
    stampaEtichetteGs1(plan, sheet, count);
    report::setPreviewHandler(previous);
    return doc;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestGs1Labels : public QObject {
    Q_OBJECT
private slots:
    void gtins_data() {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("GTIN-13") << "8051234100020" << true;
        QTest::newRow("GTIN-13, check digit wrong") << "8051234100021" << false;
        QTest::newRow("GTIN-8") << "96385074" << true;
        QTest::newRow("GTIN-12") << "036000291452" << true;
        QTest::newRow("GTIN-14") << "08051234100037" << true;
        QTest::newRow("GTIN-14, check digit wrong") << "08051234100038" << false;
        QTest::newRow("eleven digits") << "80512341000" << false;
        QTest::newRow("a letter") << "805123410002A" << false;
        QTest::newRow("empty") << "" << false;
    }
    void gtins() {
        QFETCH(QString, gtin);
        QFETCH(bool, valid);
        QCOMPARE(data::gs1::isValidGtin(gtin), valid);
    }

    // What a label of the lot carries, as the human-readable line and as
    // the symbol's data (GS after a variable-length value that is not last).
    void elementStrings_data() {
        QTest::addColumn<Gs1Lot>("lot");
        QTest::addColumn<Gs1Choices>("choices");
        QTest::addColumn<QString>("human");
        QTest::addColumn<QString>("encoded");
        const Gs1Lot o = oil();
        QTest::newRow("best before, kg with three decimals")
            << o << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::BestBefore, true}
            << "(01)08051234100020(15)270430(3103)560000(10)8051234000023"
            << "01080512341000201527043031035600001080512340000 23";
        Gs1Lot big = o;
        big.quantity = dec("1200.50");
        QTest::newRow("use by, 1200,50 kg needs two decimals")
            << big << Gs1Choices{Gs1Symbol::DataMatrix, Gs1Date::UseBy, true}
            << "(01)08051234100020(17)270430(3102)120050(10)8051234000023"
            << "";
        Gs1Lot heavy = o;
        heavy.quantity = dec("999999");
        QTest::newRow("999999 kg, no decimals left")
            << heavy << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::None, true}
            << "(01)08051234100020(3100)999999(10)8051234000023"
            << "";
        Gs1Lot litres = o;
        litres.unit = QStringLiteral("L");
        litres.quantity = dec("0.75");
        QTest::newRow("litres") << litres << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::None, true}
                                << "(01)08051234100020(3153)000750(10)8051234000023"
                                << "";
        Gs1Lot pieces = o;
        pieces.unit = QStringLiteral("pz");
        pieces.quantity = dec("600.00");
        pieces.lot = QStringLiteral("RS-2025/118");
        QTest::newRow("pieces: AI 30 then a GS before the lot")
            << pieces << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::BestBefore, true}
            << "(01)08051234100020(15)270430(30)600(10)RS-2025/118"
            << "010805123410002015270430"
               "30600" +
                   GS + "10RS-2025/118";
        Gs1Lot eight = o;
        eight.gtin = QStringLiteral("96385074");
        eight.lot = QStringLiteral("ABCDEFGHIJKLMNOPQRST"); // 20, the longest
        QTest::newRow("GTIN-8 padded, a lot of 20 characters")
            << eight << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::None, false}
            << "(01)00000096385074(10)ABCDEFGHIJKLMNOPQRST"
            << "010000009638507410ABCDEFGHIJKLMNOPQRST";
        Gs1Lot lastDay = o;
        lastDay.expiry = QDate(2099, 12, 31);
        QTest::newRow("the last date AI 17 can hold")
            << lastDay << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::UseBy, false}
            << "(01)08051234100020(17)991231(10)8051234000023"
            << "";
    }
    void elementStrings() {
        QFETCH(Gs1Lot, lot);
        QFETCH(Gs1Choices, choices);
        QFETCH(QString, human);
        QFETCH(QString, encoded);
        QString refusal;
        const auto label = buildGs1Label(lot, choices, &refusal);
        QVERIFY2(label, qPrintable(refusal));
        QCOMPARE(label->humanReadable, human);
        if (!encoded.isEmpty())
            QCOMPARE(data::gs1::encoded(label->elements), encoded.remove(u' '));
        // What the label says is what a scan of it gives back.
        const auto back = data::gs1::parse(data::gs1::encoded(label->elements));
        QVERIFY(back);
        QCOMPARE(*back, label->elements);
        QCOMPARE(*data::gs1::parse(human), label->elements);
    }

    void dateAndQuantityLines() {
        QString refusal;
        const auto label =
            buildGs1Label(oil(), {Gs1Symbol::Gs1_128, Gs1Date::BestBefore, true}, &refusal);
        QVERIFY(label);
        QCOMPARE(
            label->dateLine,
            QStringLiteral("Da consumarsi preferibilmente entro il 30 aprile 2027 (30/04/2027)"));
        QCOMPARE(label->quantityLine, QStringLiteral("560,00 KG"));
        const auto useBy =
            buildGs1Label(oil(), {Gs1Symbol::Gs1_128, Gs1Date::UseBy, false}, &refusal);
        QVERIFY(
            useBy->dateLine.startsWith(QStringLiteral("Da consumarsi entro il 30 aprile 2027")));
    }

    void refusals_data() {
        QTest::addColumn<Gs1Lot>("lot");
        QTest::addColumn<Gs1Choices>("choices");
        QTest::addColumn<QString>("says");
        const Gs1Choices all{Gs1Symbol::Gs1_128, Gs1Date::BestBefore, true};
        Gs1Lot l = oil();
        l.gtin.clear();
        QTest::newRow("no GTIN") << l << all << "non ha un GTIN";
        l = oil();
        l.gtin = QStringLiteral("8051234100021");
        QTest::newRow("a wrong GTIN") << l << all << "non è valido";
        l = oil();
        l.lot = QStringLiteral("LOTTO 7");
        QTest::newRow("a blank in the lot") << l << all << "caratteri non ammessi";
        l.lot = QStringLiteral("CAFFÈ1");
        QTest::newRow("an accent in the lot") << l << all << "\"È\"";
        l.lot = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
        QTest::newRow("21 characters") << l << all << "al più 20";
        l.lot.clear();
        QTest::newRow("no lot") << l << all << "non ha un lotto";
        l = oil();
        l.expiry = QDate();
        QTest::newRow("no expiry, use by asked")
            << l << Gs1Choices{Gs1Symbol::Gs1_128, Gs1Date::UseBy, false} << "non ha una scadenza";
        l = oil();
        l.quantity = dec("1000000");
        QTest::newRow("a million kg") << l << all << "non entra nelle sei cifre";
        l.quantity = dec("1200.005");
        QTest::newRow("1200,005 kg: a decimal would be lost") << l << all << "sei cifre";
        l = oil();
        l.unit = QStringLiteral("PZ");
        l.quantity = dec("12.50");
        QTest::newRow("half a piece") << l << all << "numero intero";
        l.quantity = dec("123456789");
        QTest::newRow("nine digits of pieces") << l << all << "otto cifre";
        l = oil();
        l.unit = QStringLiteral("CASSE");
        QTest::newRow("a unit without AI") << l << all << "\"CASSE\"";
        l = oil();
        l.quantity = dec("0");
        QTest::newRow("nothing to weigh") << l << all << "maggiore di zero";
        l = oil();
        l.lot = QStringLiteral("L è#7");
        QTest::newRow("a blank among others, named")
            << l << all << "(AI 10): spazio, \"è\", \"#\".";
        l = oil();
        l.quantity = dec("1000000");
        QTest::newRow("too much for 310n: the way out")
            << l << all << "togliere la spunta a \"Stampa la quantità netta\"";
    }
    void refusals() {
        QFETCH(Gs1Lot, lot);
        QFETCH(Gs1Choices, choices);
        QFETCH(QString, says);
        QString refusal;
        QVERIFY(!buildGs1Label(lot, choices, &refusal));
        QVERIFY2(refusal.contains(says), qPrintable(refusal));
    }

    // Without the quantity, with the lot but no quantity, the line is
    // printed; the same lot without asking for a date prints with none.
    void aDateNotAskedIsNotNeeded() {
        Gs1Lot l = oil();
        l.expiry = QDate();
        QString refusal;
        QVERIFY(buildGs1Label(l, {Gs1Symbol::Gs1_128, Gs1Date::None, false}, &refusal));
    }

    void scans_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lot");
        QTest::addColumn<QString>("gtin");
        const QString sign = QString(QChar(data::gs1::kGroupSeparatorSign));
        QTest::newRow("GS1-128 with its identifier") << "]C1010805123410002015270430310356000010L1"
                                                     << "L1"
                                                     << "08051234100020";
        QTest::newRow("DataMatrix identifier, GS after the count")
            << "]d201080512341000201527043030600" + GS + "10RS-2025/118"
            << "RS-2025/118"
            << "08051234100020";
        QTest::newRow("QR identifier, lot first, GS after it")
            << "]Q310ABC" + GS + "0108051234100020"
            << "ABC"
            << "08051234100020";
        QTest::newRow("the visible sign of GS") << "0108051234100020"
                                                   "10ABC" +
                                                       sign + "15270430"
                                                << "ABC"
                                                << "08051234100020";
        QTest::newRow("FNC1 sent as a leading GS") << GS + "0108051234100020"
                                                           "10X9"
                                                   << "X9"
                                                   << "08051234100020";
        QTest::newRow("no identifier, starting with a GTIN") << "010805123410002010LOTTO-1"
                                                             << "LOTTO-1"
                                                             << "08051234100020";
        QTest::newRow("in parentheses") << "(01)08051234100020(17)270430(10)A(1)B"
                                        << "A(1)B"
                                        << "08051234100020";
        QTest::newRow("parentheses, lot alone") << "(10)8051234000023"
                                                << "8051234000023"
                                                << "";
        QTest::newRow("a plain lot code") << "RS-2025/118"
                                          << ""
                                          << "";
        QTest::newRow("the sheet's EAN-13") << "8051234000023"
                                            << ""
                                            << "";
        QTest::newRow("digits that only look like AIs") << "0112345678901234101"
                                                        << ""
                                                        << "";
        QTest::newRow("no lot in it") << "]C1010805123410002015270430"
                                      << ""
                                      << "";
        QTest::newRow("a GTIN too short") << "]C101080512341000210X"
                                          << ""
                                          << "";
        QTest::newRow("an unknown AI") << "]C199X"
                                       << ""
                                       << "";
        QTest::newRow("a lot of 21") << "(10)ABCDEFGHIJKLMNOPQRSTU"
                                     << ""
                                     << "";
    }
    void scans() {
        QFETCH(QString, typed);
        QFETCH(QString, lot);
        QFETCH(QString, gtin);
        const auto found = data::gs1::scannedLot(typed);
        QCOMPARE(bool(found), !lot.isEmpty());
        if (found) {
            QCOMPARE(found->lot, lot);
            QCOMPARE(found->gtin, gtin);
        }
    }

    // The symbol must reach the GS1 sizes on the label chosen, or the
    // labels are refused before printing.
    void symbolSizes_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("symbol");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<double>("module"); // 0: refused
        QTest::newRow("GS1-128 on 70 mm, everything") << "A4-3x8-70x37" << 0 << true << 0.0;
        QTest::newRow("GS1-128 on 99,1 mm") << "A4-2x7-99x38" << 0 << true << -1.0;
        QTest::newRow("GS1-128 on 150 mm turned") << "100x150" << 0 << true << -1.0;
        QTest::newRow("DataMatrix on 70×37") << "A4-3x8-70x37" << 1 << true << 0.743;
        QTest::newRow("DataMatrix on 100×50") << "100x50" << 1 << true << 0.743;
    }
    void symbolSizes() {
        QFETCH(QString, sheet);
        QFETCH(int, symbol);
        QFETCH(bool, quantity);
        QFETCH(double, module);
        const Gs1Symbol kind = symbol ? Gs1Symbol::DataMatrix : Gs1Symbol::Gs1_128;
        QString refusal;
        const auto label = buildGs1Label(oil(), {kind, Gs1Date::BestBefore, quantity}, &refusal);
        QVERIFY(label);
        const auto plan = planGs1Label(*label, kind, *gs1Sheet(sheet), &refusal);
        if (module == 0) {
            QVERIFY(!plan);
            QVERIFY2(refusal.contains(QStringLiteral("0,25 mm")), qPrintable(refusal));
            return;
        }
        QVERIFY2(plan, qPrintable(refusal));
        if (module > 0)
            QCOMPARE(plan->module, module);
        QVERIFY(plan->module >= (symbol ? 0.396 : 0.25));
        QVERIFY(plan->module <= (symbol ? 0.743 : 0.495));
        if (!symbol) {
            // quiet zones of ten modules inside the label, bars tall enough
            const double width = (plan->modules.width() + 20) * plan->module;
            QVERIFY(width <= plan->readMm.width() - 2);
            QVERIFY(plan->barHeight >= 0.15 * plan->modules.width() * plan->module);
            QVERIFY(plan->barHeight <= 31.75);
        }
    }

    // On the tall label the DataMatrix has a place of its own under the text,
    // as large as the label and the largest general-distribution module allow.
    void aTallLabelGivesTheMatrixRoom() {
        QString refusal;
        const Gs1Choices all{Gs1Symbol::DataMatrix, Gs1Date::BestBefore, true};
        const auto label = buildGs1Label(oil(), all, &refusal);
        QVERIFY(label);
        const auto plan =
            planGs1Label(*label, Gs1Symbol::DataMatrix, *gs1Sheet("100x150"), &refusal);
        QVERIFY2(plan, qPrintable(refusal));
        QVERIFY(plan->matrixBelow);
        QVERIFY2(plan->module > 1.0 && plan->module <= 1.5,
                 qPrintable(QString::number(plan->module)));
    }

    // Office printers leave the paper's edge unprinted: on a sheet of labels
    // touching it, nothing is printed within 4 mm of it.
    void nothingNearThePapersEdge_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("symbol");
        QTest::newRow("DataMatrix, A4 3×8") << "A4-3x8-70x37" << 1;
        QTest::newRow("GS1-128, A4 2×7") << "A4-2x7-99x38" << 0;
    }
    void nothingNearThePapersEdge() {
        QFETCH(QString, sheet);
        QFETCH(int, symbol);
        const Gs1Symbol kind = symbol ? Gs1Symbol::DataMatrix : Gs1Symbol::Gs1_128;
        QString refusal;
        const auto label = buildGs1Label(oil(), {kind, Gs1Date::BestBefore, !symbol}, &refusal);
        QVERIFY(label);
        const Gs1Sheet& paper = *gs1Sheet(sheet);
        const auto plan = planGs1Label(*label, kind, paper, &refusal);
        QVERIFY2(plan, qPrintable(refusal));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("etichette.pdf"));
        QString error;
        QVERIFY2(report::writePdf(printed(*plan, paper, paper.perPage()), pdf, &error),
                 qPrintable(error));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"),
                                         QStringLiteral("-png"), pdf, dir.filePath("p")});
        const QStringList png = QDir(dir.path()).entryList({QStringLiteral("p*.png")});
        QCOMPARE(png.size(), 1);
        const QImage image(dir.filePath(png.first()));
        QVERIFY(!image.isNull());
        const int band = int(4 / 25.4 * 150) - 1;
        int dark = 0;
        QPoint first;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool edge =
                    x < band || y < band || x >= image.width() - band || y >= image.height() - band;
                if (edge && qGray(image.pixel(x, y)) < 128 && !dark++)
                    first = QPoint(x, y);
            }
        QVERIFY2(dark == 0, qPrintable(QStringLiteral("%1 dark pixels, the first at %2,%3")
                                           .arg(dark)
                                           .arg(first.x())
                                           .arg(first.y())));
    }

    // The human-readable line beside a DataMatrix breaks between elements,
    // never inside one: every line of it, as the PDF's text, starts with an
    // AI and the lines put together give the whole.
    void humanReadableBreaksBetweenElements() {
        QString refusal;
        const Gs1Choices all{Gs1Symbol::DataMatrix, Gs1Date::BestBefore, true};
        const auto label = buildGs1Label(oil(), all, &refusal);
        QVERIFY(label);
        const Gs1Sheet& paper = *gs1Sheet("A4-3x8-70x37");
        const auto plan = planGs1Label(*label, Gs1Symbol::DataMatrix, paper, &refusal);
        QVERIFY2(plan, qPrintable(refusal));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("etichetta.pdf"));
        QString error;
        QVERIFY2(report::writePdf(printed(*plan, paper, 1), pdf, &error), qPrintable(error));
        const QStringList lines =
            run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n');
        // The label's other lines all have blanks in them.
        static const QRegularExpression hriLine(QStringLiteral("^[!-~]+$"));
        QStringList hri;
        for (const QString& line : lines)
            if (hriLine.match(line.trimmed()).hasMatch())
                hri << line.trimmed();
        QVERIFY2(hri.size() > 1, qPrintable(lines.join(u'|')));
        for (const QString& line : hri)
            QVERIFY2(line.startsWith(u'('), qPrintable(line));
        QCOMPARE(hri.join(QString()), label->humanReadable);
    }

    // Printed to PDF, rasterised at 150 dpi as a scanner would see paper,
    // and decoded by tools that know nothing of this program.
    void labelsDecodeToTheLot_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("symbol");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("GS1-128, A4 2×7, 16 labels") << "A4-2x7-99x38" << 0 << false << 16 << 2;
        QTest::newRow("GS1-128, 100×150 turned") << "100x150" << 0 << true << 1 << 1;
        QTest::newRow("GS1-128, 100×50, no quantity") << "100x50" << 0 << false << 2 << 2;
        QTest::newRow("DataMatrix, A4 3×8") << "A4-3x8-70x37" << 1 << true << 3 << 1;
        QTest::newRow("DataMatrix, 100×50") << "100x50" << 1 << true << 1 << 1;
        QTest::newRow("DataMatrix, 100×150 turned") << "100x150" << 1 << true << 1 << 1;
    }
    void labelsDecodeToTheLot() {
        QFETCH(QString, sheet);
        QFETCH(int, symbol);
        QFETCH(bool, quantity);
        QFETCH(int, count);
        QFETCH(int, pages);
        const Gs1Symbol kind = symbol ? Gs1Symbol::DataMatrix : Gs1Symbol::Gs1_128;
        QString refusal;
        const auto label = buildGs1Label(oil(), {kind, Gs1Date::BestBefore, quantity}, &refusal);
        QVERIFY(label);
        const Gs1Sheet& paper = *gs1Sheet(sheet);
        const auto plan = planGs1Label(*label, kind, paper, &refusal);
        QVERIFY2(plan, qPrintable(refusal));
        const report::Document doc = printed(*plan, paper, count);
        QCOMPARE(doc.pages.size(), pages);
        QTemporaryDir dir;
        dir.setAutoRemove(!qEnvironmentVariableIsSet("QUARZOLA_KEEP_LABELS"));
        const QString pdf = dir.filePath(QStringLiteral("etichette.pdf"));
        QString error;
        QVERIFY2(report::writePdf(doc, pdf, &error), qPrintable(error));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(pages))),
                 qPrintable(info));
        // Named after the lot in the PDF reader's title bar and its file list.
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Title:\\s+Etichette GS1 – lotto 8051234000023\n"))),
                 qPrintable(info));
        const QSizeF mm = paper.paperMm;
        const auto m = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))
                           .match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QVERIFY2(std::abs(m.captured(1).toDouble() - mm.width() / 25.4 * 72) < 1 &&
                     std::abs(m.captured(2).toDouble() - mm.height() / 25.4 * 72) < 1,
                 qPrintable(info));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf,
             dir.filePath("p")});
        const QStringList png = QDir(dir.path()).entryList({QStringLiteral("p*.png")});
        QVERIFY(!png.isEmpty());
        const QString image = dir.filePath(png.first());
        const int onPage = std::min(count, paper.perPage());
        QStringList decoded;
        if (kind == Gs1Symbol::Gs1_128) {
            // zbar gives the data with GS for FNC1, or with the AIs in
            // parentheses; both read back to the label's elements.
            const QString out = run(QStringLiteral("zbarimg"),
                                    {QStringLiteral("-q"), QStringLiteral("--raw"), image});
            decoded = out.split(u'\n', Qt::SkipEmptyParts);
        } else {
            const QString out =
                run(QStringLiteral("dmtxread"),
                    {QStringLiteral("-n"), QStringLiteral("-N"), QString::number(onPage),
                     QStringLiteral("-m"), QStringLiteral("20000"), image});
            decoded = out.split(u'\n', Qt::SkipEmptyParts);
        }
        // Identical symbols on one page may be reported once.
        QVERIFY(!decoded.isEmpty() && decoded.size() <= onPage);
        for (const QString& d : decoded) {
            const auto back = data::gs1::parse(QString(d).remove(u'\r'));
            QVERIFY2(back, qPrintable(d));
            QCOMPARE(*back, label->elements);
        }
    }
};

QTEST_MAIN(TestGs1Labels)
#include "tst_gs1_labels.moc"
