#pragma once

// The selection window of the working company and year: the main window's own
// company and year queries in two grids. Moving in a grid moves the working
// company or year at once, so however the window is closed the rows the user
// moved to stay chosen; its result is never looked at.

#include <QDialog>
#include <QPointer>

class QPushButton;
class QSplitter;

namespace controls {
class DbGrid;
}

namespace app {

class TfrmMaster;

class TfrmSelezioneAziendaAnno : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelezioneAziendaAnno(TfrmMaster* master);

    controls::DbGrid* IB_Grid1 = nullptr; // the companies
    controls::DbGrid* Griglia = nullptr;  // the years of the current company
    QSplitter* Splitter1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GrigliaDblClick();
};

// Created once at start, kept until exit.
extern QPointer<TfrmSelezioneAziendaAnno> frmSelezioneAziendaAnno;

} // namespace app
