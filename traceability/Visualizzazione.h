#pragma once

// The traceability window: one lot at a time in the middle, the lots that
// went into it on the left ("Componenti") and the lots it went into on the
// right ("Utilizzi"). Choosing a lot with the picker or double-clicking a
// card makes that lot the current one, so the user walks its history one
// link at a time, backwards or forwards.
//
// It only reads: its datasets are read-only and no key or control edits,
// inserts or deletes. What it shows is never older than the last step: a
// step reads the reached lot's row again, and a lot the window did not know
// yet (saved after it opened) is looked for again after reading the lots
// anew.
//
// Owner and thread: an MDI child of the main window, which must outlive it
// (its connection carries the window's datasets); it frees itself on close.

#include "workspace/Windows.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;

namespace app {
class TfrmMaster;
}

namespace data {
class Dataset;
}

namespace controls {
class CardList;
class DataSource;
class DbCheckBox;
class DbComboBox;
class DbEdit;
} // namespace controls

namespace traceability {

class TfrmVisualizzazione : public QWidget, public workspace::ChildWindow {
    Q_OBJECT
public:
    explicit TfrmVisualizzazione(workspace::Workspace& owner);
    ~TfrmVisualizzazione() override; // FormDestroy

    QString panelCaption() const override;
    QString panelKeyHint() const override;

    // Whether the window may close now.
    bool FormCloseQuery();

    // Choosing a lot with the picker (the ellipsis button of ePartita, or a
    // double-click on it).
    void ePartitaButtonClick();
    // A lot code, the lot sheet's EAN-13 or a GS1 label typed or scanned
    // into the lot's field, then Enter: that lot of the working year becomes
    // current (false, after saying so, when there is none).
    bool eLottoScansione(const QString& text);
    // Moving to the lot of the current card of `list` (LedgPadri or
    // LedgFigli).
    void LedgPadriDblClick(controls::CardList* list);

    data::Dataset* Partite = nullptr;
    data::Dataset* Padri = nullptr;
    data::Dataset* Figli = nullptr;
    controls::DataSource* Ds = nullptr;
    controls::DataSource* DsPadri = nullptr;
    controls::DataSource* DsFigli = nullptr;

    QLabel* lblTitolo = nullptr;
    QGroupBox* gbComponenti = nullptr;
    QGroupBox* gbUtilizzi = nullptr;
    controls::CardList* LedgPadri = nullptr;
    controls::CardList* LedgFigli = nullptr;
    QFrame* pnlPartita = nullptr;
    controls::DbEdit* ePartita = nullptr;
    controls::DbEdit* eLotto = nullptr;
    controls::DbEdit* eData = nullptr;
    controls::DbCheckBox* cbAutoprodotto = nullptr;
    controls::DbEdit* eScadenza = nullptr;
    controls::DbEdit* eNote = nullptr;
    controls::DbEdit* eUnitaMisura = nullptr;
    controls::DbEdit* eQuantita = nullptr;
    controls::DbEdit* eQuantitaUsata = nullptr;
    controls::DbEdit* eQuantitaRimasta = nullptr;
    controls::DbComboBox* cmbxOperazione = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDatasets();
    void buildLayout();
    void buildPanel();
    QGroupBox* cardBox(const QString& caption, controls::DataSource* source,
                       controls::CardList*& list, int width);
    // Places the panel's stretching controls for its width.
    void layoutPanel();
    // Makes the lot with this key current: true when it is among the lots
    // of the working year (read anew when `reread` is false and it is not
    // found at first). The lot's row, and its lists, are fresh after.
    bool showLot(const QVariantList& key, bool reread);
    QVariantList currentKey() const;
    void FormCreate();

    QPointer<workspace::Workspace> m_work;
    // The panel's controls that stretch with it, and the gap they keep on
    // their right.
    QList<QWidget*> m_stretching;
};

} // namespace traceability
