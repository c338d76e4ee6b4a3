#include "db/Database.h"

#include "app/About.h"
#include "app/Application.h"
#include "app/Master.h"
#include "app/SelezioneAziendaAnno.h"
#include "app/Startup.h"
#include "data/Format.h"
#include "printing/CustPreview.h"

int main(int argc, char* argv[]) {
    db::configureEngine(db::executableFolder());
    app::linkEngineModules(qEnvironmentVariable("FIREBIRD"));

    // The decimal comma holds for the whole run, whatever the regional
    // settings; dates keep the system's format.
    data::initFormats();

    // A failure in any event handler is reported, and the program goes on.
    app::Application application(argc, argv);
    QApplication::setApplicationName(app::applicationTitle());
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
    app::frmMaster->show();
    // Not every desktop keeps "on top" windows there by itself.
    if (app::frmAbout)
        app::frmAbout->raise();
    const int rc = QApplication::exec();
    delete app::frmAbout;
    delete app::frmMaster;
    return rc;
}
