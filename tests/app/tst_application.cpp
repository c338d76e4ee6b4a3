// The application object: a failure that leaves an event handler is shown in
// an error box and the program goes on.

#include "db/Conversion.h"
#include "app/Application.h"
#include "report/Barcode.h"
#include "controls/MessageBox.h"
#include "db/Database.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A window whose key handler runs what the test gives it, once, and counts
// every key it gets.
class Fragile : public QWidget {
public:
    std::function<void()> onKey;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        ++keys;
        if (auto f = std::exchange(onKey, nullptr))
            f();
        QWidget::keyPressEvent(e);
    }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void aFailingHandlerIsReportedAndTheProgramGoesOn_data() {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("reason");
        QTest::newRow("std::exception")
            << std::function<void()>([] { throw std::runtime_error("valore non valido"); })
            << "valore non valido";
        QTest::newRow("a conversion of the program")
            << std::function<void()>([] { report::CalcolaCheckDigit(QStringLiteral("12A")); })
            << "\"12A\" non è un numero intero valido";
        QTest::newRow("db::Error gives the server's text") << std::function<void()>([] {
            throw db::Error(QList<qint64>{335544344}, QStringLiteral("I/O error during \"read\" "
                                                        "operation for file \"x.gdb\""));
        }) << "I/O error during \"read\" operation for file \"x.gdb\"";
    }
    void aFailingHandlerIsReportedAndTheProgramGoesOn() {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, reason);
        controls::MessageSpy spy;
        Fragile w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        w.onKey = fail;
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(spy.shown().size(), 1);
        QCOMPARE(spy.shown().first().icon, controls::MessageIcon::Error);
        const QString text = spy.shown().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Si è verificato un errore imprevisto")),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));

        // The same window keeps working, and so does the event loop.
        QTest::keyClick(&w, Qt::Key_B);
        QCOMPARE(w.keys, 2);
        QVERIFY(w.isVisible());
        QCOMPARE(spy.shown().size(), 1);
    }

    void aFailingTimerDoesNotStopTheLoop() {
        controls::MessageSpy spy;
        bool later = false;
        QTimer::singleShot(0, this, [] { throw std::logic_error("timer"); });
        QTimer::singleShot(10, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(spy.shown().size(), 1);
        QVERIFY(spy.shown().first().text.endsWith(QStringLiteral("\n\ntimer")));
    }

    void aHandlerFailingWhileTheBoxIsUpIsOnlyLogged() {
        // The box's own loop delivers events too: a handler failing there
        // must not open a box over the box.
        int boxes = 0;
        const controls::MessageHook previous =
            controls::setMessageHook([&](const controls::MessageShown&) {
                ++boxes;
                QTimer::singleShot(0, [] { throw std::runtime_error("di nuovo"); });
                QTest::qWait(20);
                return controls::MessageResult::Ok;
            });
        QTimer::singleShot(0, this, [] { throw std::runtime_error("prima"); });
        QTRY_COMPARE(boxes, 1);
        QTest::qWait(20);
        QCOMPARE(boxes, 1);
        controls::setMessageHook(previous);
    }
};

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
