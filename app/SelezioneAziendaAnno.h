#pragma once

// The selection window of the working company and year: the main window's own
// company and year queries in two grids. Moving in a grid moves the working
// company or year at once, so however the window is closed the rows the user
// moved to stay chosen.

#include <QDialog>
#include <QPointer>

class QPushButton;
class QSplitter;

namespace app {

class TfrmMaster;

class TfrmSelezioneAziendaAnno : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelezioneAziendaAnno(TfrmMaster* master);

    QPushButton* BitBtn1 = nullptr;
    QSplitter* Splitter1 = nullptr;

private:
    TfrmMaster* m_master;
};

// Created once at start, kept until exit.
extern QPointer<TfrmSelezioneAziendaAnno> frmSelezioneAziendaAnno;

} // namespace app
