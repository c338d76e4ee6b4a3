#pragma once

// The Zoom picker: the one generic modal lookup. A caller names the kind of
// list it wants and hands over a mapping list of "DEST=SRC" lines; the
// picker shows the list, the user finds and chooses a row, and each line
// comes back as "DEST=VALUE", VALUE being the chosen row's SRC column as
// text, or the empty marker.
//
// The kinds: "C" the working company's active customers, "F" its active
// suppliers, "P" the working year's lots dated today or earlier with goods
// left, "PT" every lot of the working year, "PC" the lots of "P" that can be
// ingredients of the lot named by the line "TRASFORM=<CODICE>" (neither that
// lot nor any lot made from it), "DESCR" the lot descriptions, "POS" the lot
// positions. Any other kind shows an empty list. Beside its lot code each
// row of the lot lists shows its operation and the supplier of a purchase
// or the customer of a sale: a lot and the sales and scrap drawn from it
// share the code.
//
// Use: create one with no owner for each lookup (it is frmZoom meanwhile),
// fill the list, call Seleziona, delete the picker, then read the list. Its
// lists read in short transactions of their own on the main window's
// connection, which must outlive it.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;

namespace controls {
class DataSource;
class DbGrid;
class IncSearch;
} // namespace controls

namespace data {
class Dataset;
}

namespace workspace {
class Workspace;
}

namespace lookups {

// The value of a line that carries none: the user chose nothing, the list
// was empty, or the chosen row's column is empty. Callers test for it.
inline const QString kEmptyMarker = QString(QChar(0));

class TfrmZoom : public QDialog {
    Q_OBJECT
public:
    // Lists what the workspace holds: its connection and working year.
    explicit TfrmZoom(workspace::Workspace& work, QWidget* parent = nullptr);
    ~TfrmZoom() override;

    // Shows the list of the kind modally and writes the chosen row's values
    // into `mapping`. For "PC" the line "TRASFORM" is read as an integer
    // and removed; a value that is not an integer throws db::ConversionError
    // before anything is shown, and the list keeps every line.
    void Seleziona(const QString& kind, QStringList& mapping);

    QFrame* pnlTop = nullptr;
    QLabel* lblRicerca = nullptr;
    controls::IncSearch* IncSearch = nullptr;
    controls::DbGrid* Griglia = nullptr;
    controls::DataSource* Ds = nullptr;

    data::Dataset* Clienti = nullptr;
    data::Dataset* Fornitori = nullptr;
    data::Dataset* Partite = nullptr;
    data::Dataset* PartiteTutte = nullptr;
    data::Dataset* PartiteTrasf = nullptr;
    data::Dataset* Descrizioni = nullptr;
    data::Dataset* Posizioni = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The search box holds a scanned label whose lot the list stands on.
    bool m_scanFound = false;
    QPointer<workspace::Workspace> m_work;
    void buildLayout();
    void buildDatasets();
    // The dataset and the grid columns of a kind; "P" for an unknown one.
    data::Dataset* datasetOf(const QString& kind) const;
    QStringList columnsOf(const QString& kind) const;
    void GrigliaDblClick();
    void fillMapping(QStringList& mapping, bool chosen) const;
};

// The picker while a lookup uses it.
extern QPointer<TfrmZoom> frmZoom;

} // namespace lookups
