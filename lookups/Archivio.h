#pragma once

// The quick archive picker: a small list of one registry (customers,
// descriptions, suppliers or positions) docked in the lot window's side
// panel. While the lot is being edited or inserted, a double-click (or Enter)
// copies the chosen row into it through the picker's mapping lines
// ("DEST=SRC": the lot's column DEST takes the row's column SRC as text);
// "&Nuovo" adds an entry to the registry with one question.
//
// The kinds: "CLI" the working company's active customers, "DESCR" the lot
// descriptions, "FOR" the working company's active suppliers, "POS" the lot
// positions. Its lists read in short transactions of their own on the main
// window's connection, which must outlive the picker; the lot window it
// serves must own, as a direct child, the data source "Ds" of its lots.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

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

class TfrmArchivio : public QWidget {
    Q_OBJECT
public:
    explicit TfrmArchivio(QWidget* parent = nullptr);
    ~TfrmArchivio() override;

    // The workspace whose connection and working company the lists read;
    // the lists are made then, once.
    void setWorkspace(workspace::Workspace& work);

    // Prepares the picker for a kind: its caption, its list (opened), the
    // lot window it copies into and a copy of the mapping lines. An unknown
    // kind leaves the caption empty and shows the descriptions.
    void Imposta(QWidget* lotWindow, const QString& kind, const QStringList& mapping);

    const QString& kind() const { return m_kind; }
    const QStringList& mapping() const { return m_mapping; }
    data::Dataset* list() const;

    // Copies the current row into the lot being edited or inserted, all the
    // lines at once; in any other state nothing happens.
    void GrigliaDblClick();
    // Asks for a new entry of the kind and adds it; the list is read again
    // and, when the entry went in, stands on it.
    void btnNuovoClick();

    QFrame* pnlTop = nullptr;
    QToolButton* btnNuovo = nullptr;
    QLabel* lblRicerca = nullptr;
    controls::IncSearch* IncSrch = nullptr;
    controls::DbGrid* Griglia = nullptr;
    controls::DataSource* DsArchivio = nullptr;

    data::Dataset* Clienti = nullptr;
    data::Dataset* Descrizioni = nullptr;
    data::Dataset* Fornitori = nullptr;
    data::Dataset* Posizioni = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void fitNameColumn();
    void buildDatasets();
    void watchKeys();
    // In the descriptions, a product's barcode scanned or typed into the
    // search box (its GTIN, alone or in a GS1 label) finds the description
    // that carries that GTIN.
    void IncSrchScansione(const QString& text);
    // A key typed in the grid or in the search box; true when taken.
    bool GrigliaKeyPress(QObject* watched, QKeyEvent* event);
    // Any key pressed in the picker; true when taken.
    bool FormKeyDown(QObject* watched, QKeyEvent* event);

    QPointer<workspace::Workspace> m_work;
    QPointer<QWidget> m_window;
    QString m_kind;
    QStringList m_mapping;
    bool m_scanFound = false; // the search box holds a GTIN the list stands on
    QString m_name;           // the column fitted to the panel's width, if any
};

} // namespace lookups
