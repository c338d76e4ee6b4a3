// Formats, message boxes, the navigation bar and the banner text.

#include "controls/MessageBox.h"
#include "controls/OutlookBar.h"
#include "controls/ScrollingText.h"
#include "data/Format.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using controls::MessageButtons;
using controls::MessageIcon;
using controls::MessageResult;

Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageResult)

class TestControlsShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        data::initFormats();
        // A locale whose decimal point is "." must not leak into our texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void formatDecimal_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own scale") << qint64(123450) << 2 << -1 << "1234,50";
        QTest::newRow("small negative") << qint64(-5) << 1 << -1 << "-0,5";
        QTest::newRow("integer as quantity") << qint64(7) << 0 << 2 << "7,00";
        QTest::newRow("half rounds up") << qint64(12345) << 3 << 2 << "12,35";
        QTest::newRow("negative half rounds away") << qint64(-12345) << 3 << 2 << "-12,35";
        QTest::newRow("below half rounds down") << qint64(12344) << 3 << 2 << "12,34";
        QTest::newRow("large, no grouping") << qint64(123456789012) << 2 << 2 << "1234567890,12";
    }
    void formatDecimal() {
        QFETCH(qint64, units);
        QFETCH(int, scale);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        const db::Decimal d(units, scale);
        if (decimals < 0)
            QCOMPARE(data::formatDecimal(d), expected);
        else if (decimals == 2)
            QCOMPARE(data::formatQuantity(d), expected);
        else
            QCOMPARE(data::formatDecimal(d, decimals), expected);
    }

    void parseDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("scale");
        QTest::newRow("comma") << "1,5" << true << qint64(15) << 1;
        QTest::newRow("blanks and sign") << "  -2,25 " << true << qint64(-225) << 2;
        QTest::newRow("point is not a decimal separator") << "3.75" << false << qint64(0) << 0;
        QTest::newRow("integer") << "42" << true << qint64(42) << 0;
        QTest::newRow("thousands and decimals") << "1.234,5" << true << qint64(12345) << 1;
        QTest::newRow("letters") << "12a" << false << qint64(0) << 0;
        QTest::newRow("empty") << "   " << false << qint64(0) << 0;
    }
    void parseDecimal() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        QFETCH(int, scale);
        const auto d = data::parseDecimal(text);
        QCOMPARE(d.has_value(), ok);
        if (ok)
            QCOMPARE(*d, db::Decimal(units, scale));
    }

    void floatingPointUsesTheComma() {
        QCOMPARE(data::formatNumber(2.5, 2), QStringLiteral("2,50"));
        QCOMPARE(data::formatValue(QVariant(2.5)), QStringLiteral("2,5"));
        QCOMPARE(data::parseNumber(QStringLiteral("2,5")), std::optional<double>(2.5));
        QVERIFY(!data::parseNumber(QStringLiteral("2,5,1")).has_value());
        QCOMPARE(data::formatValue(QVariant::fromValue(db::Decimal(150, 2))),
                 QStringLiteral("1,50"));
        QCOMPARE(data::formatValue(QVariant()), QString());
    }

    // Dates are Italian whatever the machine's language: this test sets an
    // English default locale, and runs again under LANG=C.UTF-8.
    void datesAreWrittenTheItalianWay() {
        const QDate d(2024, 3, 9);
        QCOMPARE(data::formatDate(d), QStringLiteral("09/03/2024"));
        QCOMPARE(data::formatValue(QVariant(d)), QStringLiteral("09/03/2024"));
        QCOMPARE(data::formatValue(QVariant(QDateTime(d, QTime(7, 5, 30)))),
                 QStringLiteral("09/03/2024 07:05"));
        QCOMPARE(data::formatDate(QDate(812, 1, 2)), QStringLiteral("02/01/0812"));
        QCOMPARE(data::formatDate(QDate()), QString());
        QCOMPARE(data::formatDateTime(QDateTime()), QString());
    }

    void datesAreReadTheItalianWay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        const QDate dec13(2026, 12, 13);
        QTest::newRow("dd/mm/yyyy") << "13/12/2026" << dec13;
        QTest::newRow("d/m/yy") << "3/1/27" << QDate(2027, 1, 3);
        QTest::newRow("dashes") << "13-12-2026" << dec13;
        QTest::newRow("points") << "13.12.26" << dec13;
        QTest::newRow("blanks around") << "  30/06/2028 " << QDate(2028, 6, 30);
        QTest::newRow("ISO, year first") << "2026-12-13" << dec13;
        QTest::newRow("day first is not month first") << "12/13/2026" << QDate();
        QTest::newRow("no such day") << "31/02/2026" << QDate();
        QTest::newRow("separators mixed") << "13/12-2026" << QDate();
        QTest::newRow("three-digit year") << "13/12/202" << QDate();
        QTest::newRow("English month") << "13 Dec 2026" << QDate();
        QTest::newRow("words") << "non è una data" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void datesAreReadTheItalianWay() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto d = data::parseDate(text, QDate(2026, 12, 13));
        QCOMPARE(d.has_value(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(*d, expected);
            // What is shown reads back as the same day.
            QCOMPARE(data::parseDate(data::formatDate(*d)), d);
        }
    }

    // A two-digit year is the nearest year with those digits: 50 years back
    // at most, 49 ahead.
    void twoDigitYears_data() {
        QTest::addColumn<int>("today");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::newRow("this year") << 2026 << "1/1/26" << 2026;
        QTest::newRow("an expiry ahead") << 2026 << "1/1/30" << 2030;
        QTest::newRow("49 years ahead") << 2026 << "1/1/75" << 2075;
        QTest::newRow("50 years back") << 2026 << "1/1/76" << 1976;
        QTest::newRow("last century") << 2026 << "1/1/99" << 1999;
        QTest::newRow("turn of the century") << 2095 << "1/1/02" << 2102;
        QTest::newRow("four digits as typed") << 2026 << "1/1/1930" << 1930;
    }
    void twoDigitYears() {
        QFETCH(int, today);
        QFETCH(QString, text);
        QFETCH(int, year);
        const auto d = data::parseDate(text, QDate(today, 6, 1));
        QVERIFY(d.has_value());
        QCOMPARE(d->year(), year);
    }

    void spyRecordsAndAnswers() {
        controls::MessageSpy spy;
        spy.queueAnswer(MessageResult::Cancel);
        const auto r1 = controls::messageBox(
            QStringLiteral("Sei sicuro di voler cancellare la registrazione corrente?"),
            MessageIcon::Warning, MessageButtons::OkCancel);
        QCOMPARE(r1, MessageResult::Cancel);
        // Nothing queued: the first button, as Enter would give.
        QCOMPARE(controls::messageBox(QStringLiteral("Continuo?"), MessageIcon::Question,
                                      MessageButtons::YesNo),
                 MessageResult::Yes);
        QCOMPARE(spy.shown().size(), 2);
        QCOMPARE(spy.shown()[0].icon, MessageIcon::Warning);
        QCOMPARE(spy.shown()[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(spy.count(QStringLiteral("Continuo?")), 1);
    }

    void spiesNest() {
        controls::MessageSpy outer;
        {
            controls::MessageSpy inner;
            controls::messageBox(QStringLiteral("dentro"), MessageIcon::Information);
            QCOMPARE(inner.texts(), QStringList{QStringLiteral("dentro")});
        }
        controls::messageBox(QStringLiteral("fuori"), MessageIcon::Information);
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("fuori")});
    }

    void realBox_data() {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QString>("press"); // a button text, or "Esc"
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<MessageResult>("expected");
        QTest::newRow("ok") << MessageButtons::Ok << "OK" << QStringList{"OK"} << MessageResult::Ok;
        QTest::newRow("cancel") << MessageButtons::OkCancel << "Annulla"
                                << QStringList{"OK", "Annulla"} << MessageResult::Cancel;
        QTest::newRow("escape is cancel") << MessageButtons::OkCancel << "Esc"
                                          << QStringList{"OK", "Annulla"} << MessageResult::Cancel;
        QTest::newRow("yes") << MessageButtons::YesNo << "Sì" << QStringList{"Sì", "No"}
                             << MessageResult::Yes;
        QTest::newRow("escape is no")
            << MessageButtons::YesNo << "Esc" << QStringList{"Sì", "No"} << MessageResult::No;
    }
    void realBox() {
        QFETCH(MessageButtons, buttons);
        QFETCH(QString, press);
        QFETCH(QStringList, texts);
        QFETCH(MessageResult, expected);
        QString seenText;
        QStringList seenButtons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenText = box->text();
            for (auto* b : box->buttons())
                seenButtons << b->text();
            if (press == QLatin1String("Esc")) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (auto* b : box->buttons())
                if (b->text() == press)
                    b->click();
        });
        const auto r = controls::messageBox(QStringLiteral("Riga uno\rRiga due"),
                                            MessageIcon::Question, buttons);
        QCOMPARE(r, expected);
        QCOMPARE(seenText, QStringLiteral("Riga uno\nRiga due"));
        seenButtons.sort();
        texts.sort();
        QCOMPARE(seenButtons, texts);
    }

    void outlookBarReportsTheOpenGroupAndItem() {
        controls::OutlookBar bar;
        const int a = bar.addGroup(QStringLiteral("Archivi"));
        bar.addItem(a, QStringLiteral("Clienti"), QIcon());
        const int f = bar.addGroup(QStringLiteral("Funzioni"));
        bar.addItem(f, QStringLiteral("Tracciabilità"), QIcon());
        QCOMPARE(bar.openGroup(), a);

        QSignalSpy clicked(&bar, &controls::OutlookBar::itemClicked);
        bar.itemButton(a, QStringLiteral("Clienti"))->click();
        bar.groupButton(f)->click();
        QCOMPARE(bar.openGroupCaption(), QStringLiteral("Funzioni"));
        bar.itemButton(f, QStringLiteral("Tracciabilità"))->click();
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked[0], (QVariantList{QStringLiteral("Archivi"), QStringLiteral("Clienti")}));
        QCOMPARE(clicked[1],
                 (QVariantList{QStringLiteral("Funzioni"), QStringLiteral("Tracciabilità")}));
        QVERIFY(!bar.itemButton(f, QStringLiteral("Tracciabilità"))->isChecked());
    }

    void outlookBarKeepsLaterHeadersBelowTheItems() {
        controls::OutlookBar bar;
        for (const char* g : {"Archivi", "Funzioni", "Strumenti"})
            bar.addItem(bar.addGroup(QString::fromLatin1(g)), QStringLiteral("voce"), QIcon());
        bar.resize(100, 400);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto y = [&bar](int g) { return bar.groupButton(g)->geometry().y(); };
        // Archivi open: the two other headers at the bottom.
        QVERIFY(y(1) > 300 && y(2) > y(1));
        bar.setOpenGroup(1);
        QCoreApplication::processEvents();
        QVERIFY(y(0) < y(1) && y(1) < 100);
        QVERIFY(y(2) > 300);
        QVERIFY(bar.itemButton(1, QStringLiteral("voce"))->isVisible());
        QVERIFY(!bar.itemButton(0, QStringLiteral("voce"))->isVisible());
    }

    void scrollingTextMovesRightToLeftAndComesBack() {
        controls::ScrollingText t;
        t.resize(185, 18);
        t.setText(QStringLiteral("Quarzola - Gestione Tracciabilità"));
        t.setSpeed(100);
        t.advance(0);
        QCOMPARE(t.textOffset(), 185);
        t.advance(500);
        QCOMPARE(t.textOffset(), 135);
        // Once wholly past the left edge it enters again from the right.
        const int toGone = (135 + t.textWidth()) * 10 + 10;
        t.advance(toGone);
        QCOMPARE(t.textOffset(), 185);
    }
};

QTEST_MAIN(TestControlsShell)
#include "tst_controls_shell.moc"
