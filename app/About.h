#pragma once

// The splash window: a borderless, scalloped "postage stamp" with the
// program's name, shown at start and by "?" › "Informazioni", that closes and
// frees itself three seconds after it was created.

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace app {

class TfrmAbout : public QWidget {
    Q_OBJECT
public:
    // No owner: the window frees itself when it closes.
    TfrmAbout();
    ~TfrmAbout() override;

    // The window's shape for a client area of width × height: the rectangle
    // with circles of radius 10 bitten out every 20 px along the edges.
    static QRegion scallopedRegion(int width, int height);

    QTimer* timer() { return &Timer1; }

private:
    void FormCreate();
    void Timer1Timer();

    QTimer Timer1;
};

// The one splash window, empty when there is none.
extern QPointer<TfrmAbout> frmAbout;

// Creates and shows a splash window unless one exists already; paints it at
// once. Returns the window shown, or nullptr when one was there.
TfrmAbout* showSplash();

} // namespace app
