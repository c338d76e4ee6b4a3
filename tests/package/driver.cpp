// A user for the installed program, loaded into it with LD_PRELOAD: it needs
// nothing from the program but its windows, found by their object names.
//
// It answers whatever modal window is up, as the environment says:
//   QUARZOLA_DRIVER_CHOICE   the first start's way, the first time it asks:
//                            "crea", "demo", "esistente" (later: "Annulla")
//   QUARZOLA_DRIVER_COMPANY  the first company and year, "NAME|YEAR"
//   QUARZOLA_DRIVER_FILE     the archive file to choose
// Message boxes are answered with their first button. Once the main window
// is up with nothing modal over it, what it shows is written down and the
// window is closed, which ends the program.
//
// Everything seen goes to the file QUARZOLA_DRIVER_LOG, a line each:
//   window frmPrimoAvvio | window frmPrimaAzienda | window file
//   message <text, line breaks as " / ">
//   title <main window title> | azienda <status> | anno <status>

#include <QApplication>
#include <QCommandLinkButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <cstdlib>

namespace {

void note(const QString& line) {
    QFile log(qEnvironmentVariable("QUARZOLA_DRIVER_LOG"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

class Driver : public QObject {
public:
    Driver() : QObject(QCoreApplication::instance()) {
        connect(&m_tick, &QTimer::timeout, this, &Driver::tick);
        m_tick.start(100);
        // A program that never gets where it should is stopped, and says so.
        QTimer::singleShot(60000, this, [] {
            note(QStringLiteral("timeout"));
            std::_Exit(3);
        });
    }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            mainWindowReached();
            return;
        }
        m_idleTicks = 0;
        if (modal->property("driverAnswered").toBool())
            return; // still closing
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            note(QStringLiteral("message ") +
                 box->text().replace(QLatin1Char('\n'), QStringLiteral(" / ")));
            answer(modal, box->buttons().value(0));
        } else if (modal->objectName() == QLatin1String("frmPrimoAvvio")) {
            note(QStringLiteral("window frmPrimoAvvio"));
            const QString choice = std::exchange(m_choice, QString());
            const char* button = choice == QLatin1String("crea")        ? "btnCrea"
                                 : choice == QLatin1String("demo")      ? "btnDemo"
                                 : choice == QLatin1String("esistente") ? "btnEsistente"
                                                                        : "btnAnnulla";
            answer(modal, modal->findChild<QAbstractButton*>(QString::fromLatin1(button)));
        } else if (modal->objectName() == QLatin1String("frmPrimaAzienda")) {
            note(QStringLiteral("window frmPrimaAzienda"));
            const QStringList company =
                qEnvironmentVariable("QUARZOLA_DRIVER_COMPANY").split(QLatin1Char('|'));
            modal->findChild<QLineEdit*>(QStringLiteral("eRagioneSociale"))
                ->setText(company.value(0));
            modal->findChild<QSpinBox*>(QStringLiteral("eAnno"))
                ->setValue(company.value(1).toInt());
            answer(modal, modal->findChild<QAbstractButton*>(QStringLiteral("btnOk")));
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // The dialog reads its folder in the background: asked again at
            // each tick until it takes the file.
            if (!modal->property("driverSeen").toBool())
                note(QStringLiteral("window file"));
            modal->setProperty("driverSeen", true);
            // Typed, as a user would: selecting needs the folder read first.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(qEnvironmentVariable("QUARZOLA_DRIVER_FILE"));
            // QDialog's accept, which the file dialog overrides to take the file.
            static_cast<QDialog*>(files)->accept();
        } else {
            note(QStringLiteral("unknown ") + modal->objectName());
            std::_Exit(4);
        }
    }

    void answer(QWidget* modal, QAbstractButton* button) {
        if (!button) {
            note(QStringLiteral("no button in ") + modal->objectName());
            std::_Exit(5);
        }
        modal->setProperty("driverAnswered", true);
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    void mainWindowReached() {
        QMainWindow* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMaster") && w->isVisible())
                main = qobject_cast<QMainWindow*>(w);
        if (!main || m_closing)
            return;
        // The connection is made as the window shows: give it a moment.
        if (++m_idleTicks < 5)
            return;
        m_closing = true;
        note(QStringLiteral("title ") + main->windowTitle());
        for (QLabel* label : main->statusBar()->findChildren<QLabel*>()) {
            if (label->text().startsWith(QLatin1String("Azienda:")))
                note(QStringLiteral("azienda ") + label->text().mid(8));
            else if (label->text().startsWith(QLatin1String("Anno:")))
                note(QStringLiteral("anno ") + label->text().mid(5));
        }
        QTimer::singleShot(0, main, &QWidget::close);
    }

    QTimer m_tick;
    QString m_choice = qEnvironmentVariable("QUARZOLA_DRIVER_CHOICE");
    int m_idleTicks = 0;
    bool m_closing = false;
};

void startDriver() {
    // Not in the programs it starts (gbak).
    qunsetenv("LD_PRELOAD");
    // From the first event loop on, whichever it is: the application object
    // is not whole yet.
    QTimer::singleShot(0, [] { new Driver; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
