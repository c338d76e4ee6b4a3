#include "db/Database.h"

#include "app/About.h"
#include "app/Application.h"
#include "workspace/DataFolder.h"
#include "app/FirstStart.h"
#include "app/Master.h"
#include "app/SelezioneAziendaAnno.h"
#include "app/Startup.h"
#include "data/Format.h"
#include "printing/CustPreview.h"

int main(int argc, char* argv[]) {
    // Where the archive and the settings are, and the engine's settings and
    // locks with them, before anything touches the client library.
    workspace::prepareEngine();
    app::linkEngineModules(qEnvironmentVariable("FIREBIRD"));

    // The decimal comma holds for the whole run, whatever the regional
    // settings; dates keep the system's format.
    data::initFormats();

    // A failure in any event handler is reported, and the program goes on.
    app::Application application(argc, argv);
    QApplication::setApplicationName(app::applicationTitle());
    // The desktop entry the package installs: its name and icon for the
    // window on desktops that match them by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("quarzola"));
    app::installQtTranslations(application);

    // The splash stays on top while the rest starts, and closes itself.
    app::showSplash();
    QApplication::processEvents();

    // Every report is shown in the program's own preview. The features'
    // windows registered themselves as the program started
    // (workspace::registerWindow).
    printing::installCustPreview();

    app::frmMaster = new app::TfrmMaster;
    app::frmSelezioneAziendaAnno = new app::TfrmSelezioneAziendaAnno(app::frmMaster);
    // The listing, traceability and lot sheet report forms are created here,
    // in that order, and live until exit.

    // The program ends when the main window has closed, even if the splash is
    // still up.
    QObject::connect(app::frmMaster, &app::TfrmMaster::closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    // With no archive where the program looks, the user makes one or picks
    // one before the main window opens on it.
    if (app::firstStartNeeded()) {
        delete app::frmAbout; // it would stand over the questions
        app::offerFirstStart();
    }
    app::frmMaster->show();
    // Not every desktop keeps "on top" windows there by itself.
    if (app::frmAbout)
        app::frmAbout->raise();
    const int rc = QApplication::exec();
    delete app::frmAbout;
    delete app::frmMaster;
    return rc;
}
